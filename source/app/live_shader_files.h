#pragma once

#include <cstddef>
#include <optional>
#include <string>

class Application;

// The shader files live authoring watches (source/render's and the overlay's in source/HUD, paths
// relative to the working directory) and how each is compiled and put in use: with the entry
// point, profile and switches of the program's own, in place of the running shader between frames.

std::size_t LiveShaderFileCount();
const char* LiveShaderFilePath(std::size_t index);

// Whether the working directory holds the file with a text other than the program's own (the
// overlay's files have no text in the program: never).
bool LiveShaderFileDiffers(std::size_t index);

// Compiles the file (the program's own text when the file is gone) and puts it in use. Nothing when
// there was nothing to compile (an overlay file gone); else the errors, empty when it is in use.
// A text that does not compile, or whose objects cannot be made, leaves the running shader.
std::optional<std::string> ReloadLiveShaderFile(Application& application, std::size_t index);
