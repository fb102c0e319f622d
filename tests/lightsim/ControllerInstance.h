#pragma once

#include "engine/GlimraPluginFormat.h"
#include "engine/GlimraPluginInstance.h"

#include <memory>

// The stand-in controller built beside the tests, loaded as the program loads it;
// null when it cannot be.
inline std::unique_ptr<GlimraPluginInstance> controllerInstance()
{
    GlimraPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, GLIMRA_CONTROLLER_PATH);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
    return std::unique_ptr<GlimraPluginInstance>(
        dynamic_cast<GlimraPluginInstance*>(instance.release()));
}
