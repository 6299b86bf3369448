#pragma once

#include <set>
#include <string>
#include <string_view>

namespace gpu::webgl {

// The features of OpenGL 4.5 that WebGL 2 lacks and some call has needed. Each is reported once,
// the first time it is needed: a call made every frame does not flood the console, and every other
// missing feature is still named when it is first needed. No OpenGL calls here.
class MissingFeatures {
public:
    // The line that reports `feature` the first time it is needed; empty every later time.
    std::string Need(std::string_view feature);

private:
    std::set<std::string, std::less<>> m_reported;
};

} // namespace gpu::webgl
