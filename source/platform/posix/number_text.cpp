/*
 * Parses floats through a "C" locale object created on the first call and kept for the process.
 */
#include "platform/number_text.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace platform {

float StringToFloatInCLocale(const std::string& text) {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Without that object, strtof follows the process's locale. Text that holds no number gives 0.
    return classic != static_cast<locale_t>(nullptr) ? strtof_l(text.c_str(), nullptr, classic)
                                                     : std::strtof(text.c_str(), nullptr);
}

} // namespace platform
