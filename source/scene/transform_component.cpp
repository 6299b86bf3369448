/*
 * Defines the empty per-frame step that GameObject::UpdateComponents calls on a transform.
 */
#include "scene/transform_component.h"

void TransformComponent::Update(float, float) {}
