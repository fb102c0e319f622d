#include "editor/Timeline.h"

#include "platform/AppGlobals.h"

Timeline::Timeline() : PlaceholderPanel("Timeline", "Lightshow timeline")
{
    timeline = this;
}

Timeline::~Timeline()
{
    if (timeline == this)
        timeline = nullptr;
}
