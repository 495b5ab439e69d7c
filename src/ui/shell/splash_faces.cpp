/*
 * Exposes font data linked into the program as spans over the bytes themselves, so callers share
 * static storage and have nothing to free.
 */
#include "ui/shell/splash_faces.h"

extern "C" {
extern const std::uint8_t calvera_splash_outfit_regular_start[];
extern const std::uint8_t calvera_splash_outfit_regular_end[];
extern const std::uint8_t calvera_splash_outfit_semibold_start[];
extern const std::uint8_t calvera_splash_outfit_semibold_end[];
}

namespace calvera::ui {

std::span<const std::uint8_t> splash_outfit_regular()
{
    // The end symbol serves as one past the last byte.
    return {calvera_splash_outfit_regular_start, calvera_splash_outfit_regular_end};
}

std::span<const std::uint8_t> splash_outfit_semibold()
{
    return {calvera_splash_outfit_semibold_start, calvera_splash_outfit_semibold_end};
}

}
