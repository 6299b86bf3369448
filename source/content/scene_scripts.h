#pragma once

class Application;

// The two scene scripts, run by the start-up in this order. Each creates its scene with everything
// in it and registers it with the application; false means the scene could not be built.
bool BuildEmergence(Application* application);
bool BuildAwakening(Application* application);
