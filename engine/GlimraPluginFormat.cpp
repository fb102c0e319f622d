/*
 * Loads plug-ins of the plain-C Glimra interface for JUCE's plug-in machinery. Every path goes
 * through pluginFile, which accepts only absolute paths. loadEffect opens the library, calls its
 * entry point and checks the record's magic number, version and completeness before anything else
 * uses it. findAllTypesForFile loads a record, describes it and destroys it again, while
 * createPluginInstance hands the library and the record to a GlimraPluginInstance, which keeps
 * both alive. The other methods answer scanning questions from the file alone, without loading it.
 */
#include "engine/GlimraPluginFormat.h"
#include "engine/GlimraPluginInstance.h"

#include <sys/stat.h>

const char* const GlimraPluginFormat::formatName = "GlimraPlugin";

// The file path is not compared, so the same plug-in found at two places counts as one.
bool GlimraPluginFormat::isSamePlugin(const juce::PluginDescription& a,
                                      const juce::PluginDescription& b)
{
    return a.pluginFormatName == b.pluginFormatName && a.name == b.name && a.uniqueId == b.uniqueId;
}

bool GlimraPluginFormat::isSameFile(const juce::String& a, const juce::String& b)
{
    // A relative path depends on the current folder, so it never matches.
    if (!juce::File::isAbsolutePath(a) || !juce::File::isAbsolutePath(b))
        return false;
#if JUCE_WINDOWS
    return juce::File(a) == juce::File(b) && juce::File(a).existsAsFile();
#else
    // stat follows symbolic links, so two spellings of one file end at the same device and inode.
    // S_ISREG rejects folders and devices; the second path shares the first one's inode, so it is
    // a regular file too.
    struct stat first, second;
    return stat(a.toRawUTF8(), &first) == 0 && stat(b.toRawUTF8(), &second) == 0 &&
           S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#endif
}

namespace
{
// The record's functions live in the library, so the library must stay open as long as the effect
// is used; every failed load returns both empty.
struct LoadedEffect
{
    std::unique_ptr<juce::DynamicLibrary> library;
    GlimraEffect* effect = nullptr;
};

juce::File pluginFile(const juce::String& fileOrIdentifier)
{
    // An empty name would open the program itself, a relative one depends on
    // the current folder: neither names a plug-in.
    if (!juce::File::isAbsolutePath(fileOrIdentifier))
        return {};
    return juce::File(fileOrIdentifier);
}

// Loads the library and calls its entry point. Past the magic number and the
// interface version the record's layout is known; before that nothing else of it
// is touched, not even its destroy function.
LoadedEffect loadEffect(const juce::String& fileOrIdentifier, juce::String& error)
{
    auto file = pluginFile(fileOrIdentifier);
    if (!file.existsAsFile())
    {
        error = "The plug-in file \"" + fileOrIdentifier + "\" does not exist";
        return {};
    }

    auto library = std::make_unique<juce::DynamicLibrary>();
    if (!library->open(file.getFullPathName()))
    {
        error = "\"" + file.getFileName() + "\" is not a loadable library";
        return {};
    }
    // getFunction gives null when the library does not export the entry name.
    auto entry = reinterpret_cast<GlimraPluginEntry>(library->getFunction(GLIMRA_PLUGIN_ENTRY));
    if (entry == nullptr)
    {
        error = "\"" + file.getFileName() + "\" is not a Glimra plug-in";
        return {};
    }

    auto* effect = entry();
    if (effect == nullptr)
    {
        error = "The plug-in \"" + file.getFileName() + "\" could not start";
        return {};
    }
    if (effect->magic != GLIMRA_PLUGIN_MAGIC || effect->abiVersion != GLIMRA_PLUGIN_ABI_VERSION)
    {
        error = "The plug-in \"" + file.getFileName() +
                "\" was made for another version of the plug-in interface";
        return {};
    }
    // destroy is checked before the rest because the next check hands a rejected record back
    // through it; without destroy the record cannot be handed back at all.
    if (effect->destroy == nullptr)
    {
        error = "The plug-in \"" + file.getFileName() + "\" is incomplete";
        return {};
    }
    // Channel counts must lie in 0..maxChannels, because the instance sizes its work by that
    // limit.
    if (effect->process == nullptr || effect->numInputs < 0 ||
        effect->numInputs > GlimraPluginInstance::maxChannels || effect->numOutputs < 0 ||
        effect->numOutputs > GlimraPluginInstance::maxChannels)
    {
        effect->destroy(effect);
        error = "The plug-in \"" + file.getFileName() + "\" is incomplete";
        return {};
    }
    return {std::move(library), effect};
}

// Fills a description from the record's texts; an empty name falls back to the file name, so
// "/plugins/glimra.so" is listed as "glimra".
juce::PluginDescription describe(const GlimraEffect& effect, const juce::File& file)
{
    juce::PluginDescription d;
    d.name = textFromGlimra(effect.name);
    if (d.name.isEmpty())
        d.name = file.getFileNameWithoutExtension();
    d.descriptiveName = d.name;
    d.pluginFormatName = GlimraPluginFormat::formatName;
    d.category = "Effect";
    d.manufacturerName = textFromGlimra(effect.vendor);
    d.version = textFromGlimra(effect.version);
    d.fileOrIdentifier = file.getFullPathName();
    d.lastFileModTime = file.getLastModificationTime();
    d.lastInfoUpdateTime = juce::Time::getCurrentTime();
    // deprecatedUid repeats uniqueId, so comparisons by either id agree.
    d.uniqueId = effect.uniqueId;
    d.deprecatedUid = effect.uniqueId;
    d.isInstrument = false;
    d.numInputChannels = effect.numInputs;
    d.numOutputChannels = effect.numOutputs;
    return d;
}
} // namespace

void GlimraPluginFormat::findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                                             const juce::String& fileOrIdentifier)
{
    // The cheap check on existence and extension comes first, so other files are never opened as
    // libraries.
    if (!fileMightContainThisPluginType(fileOrIdentifier))
        return;

    juce::String error;
    auto loaded = loadEffect(fileOrIdentifier, error);
    if (loaded.effect == nullptr)
        return;
    results.add(
        new juce::PluginDescription(describe(*loaded.effect, pluginFile(fileOrIdentifier))));
    // A scan only describes the record; it is destroyed here, and the library closes afterwards
    // when loaded goes out of scope.
    loaded.effect->destroy(loaded.effect);
}

void GlimraPluginFormat::createPluginInstance(const juce::PluginDescription& description,
                                              double initialSampleRate, int initialBufferSize,
                                              PluginCreationCallback callback)
{
    // A description from another format is refused before any file is opened.
    if (description.pluginFormatName != getName())
    {
        callback(nullptr, "\"" + description.name + "\" is not a Glimra plug-in");
        return;
    }

    juce::String error;
    auto loaded = loadEffect(description.fileOrIdentifier, error);
    if (loaded.effect == nullptr)
    {
        callback(nullptr, error);
        return;
    }

    auto file = pluginFile(description.fileOrIdentifier);
    // From here the instance owns both the library and the effect record.
    auto instance = std::make_unique<GlimraPluginInstance>(std::move(loaded.library), loaded.effect,
                                                           describe(*loaded.effect, file));
    instance->setRateAndBufferSizeDetails(initialSampleRate, initialBufferSize);
    callback(std::move(instance), {});
}

bool GlimraPluginFormat::fileMightContainThisPluginType(const juce::String& fileOrIdentifier)
{
    auto file = pluginFile(fileOrIdentifier);
    // All three extensions are accepted on every platform; a file of the wrong platform then fails
    // in loadEffect.
    return file.existsAsFile() &&
           (file.hasFileExtension(".so") || file.hasFileExtension(".dylib") ||
            file.hasFileExtension(".dll"));
}

juce::String GlimraPluginFormat::getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier)
{
    return pluginFile(fileOrIdentifier).getFileNameWithoutExtension();
}

bool GlimraPluginFormat::pluginNeedsRescanning(const juce::PluginDescription& description)
{
    // Any change of the modification time, earlier or later, asks for a rescan.
    return pluginFile(description.fileOrIdentifier).getLastModificationTime() !=
           description.lastFileModTime;
}

bool GlimraPluginFormat::doesPluginStillExist(const juce::PluginDescription& description)
{
    return pluginFile(description.fileOrIdentifier).existsAsFile();
}

juce::StringArray GlimraPluginFormat::searchPathsForPlugins(const juce::FileSearchPath& directories,
                                                            bool recursive, bool)
{
    juce::StringArray found;
    // Lists every file with one of the three extensions without opening it; the asynchronous flag
    // is ignored.
    for (int i = 0; i < directories.getNumPaths(); ++i)
        for (auto& file :
             directories[i].findChildFiles(juce::File::findFiles, recursive, "*.so;*.dylib;*.dll"))
            found.add(file.getFullPathName());
    return found;
}
