// The X headers come through JUCE here only, so that their macros stay out of
// the tests.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ScreenGrab.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::Image grabScreenArea(juce::Rectangle<int> area)
{
#if JUCE_LINUX
    // With no X window system, no display or an empty area, the result is an invalid image and X
    // is never asked.
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr || area.isEmpty())
        return {};
    auto* x11 = juce::X11Symbols::getInstance();
    // The X lock is held over every Xlib call below, up to the image's release.
    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    // Grabbing from the root window of the default screen makes the area's coordinates screen-wide
    // and takes in whatever windows lie over it.
    auto root = x11->xRootWindow(display, x11->xDefaultScreen(display));
    auto* grabbed =
        x11->xGetImage(display, root, area.getX(), area.getY(), (unsigned int)area.getWidth(),
                       (unsigned int)area.getHeight(), AllPlanes, ZPixmap);
    if (grabbed == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Only the low 24 bits of each pixel are taken as the colour, and alpha is forced
                // to opaque.
                auto value = (juce::uint32)XGetPixel(grabbed, x, y);
                pixels.setPixelColour(x, y, juce::Colour(0xff000000 | (value & 0xffffff)));
            }
    }
    // The X image is freed once its pixels have been copied into the JUCE image.
    x11->xDestroyImage(grabbed);
    return image;
#else
    juce::ignoreUnused(area);
    return {};
#endif
}
