#pragma once

#include <juce_core/juce_core.h>

// The help pages and the user manual that ship inside the program. They are
// written into the support folder ("Help", "Documentation") when missing, so
// that a reader can open them from there too; pages already there are kept.
class HelpPages
{
public:
    struct ShippedFile
    {
        const char* folder; // "Help" or "Documentation"
        const char* name;
        const unsigned char* data;
        size_t size;
    };

    static const ShippedFile* getShippedFiles();
    static int getNumShippedFiles();

    // The manual: "Velmora.html" in the documentation folder.
    static juce::File getManualFile();

    // Writes every shipped file that is missing from the support folder. Fails,
    // naming the file, when one cannot be written; what was written stays.
    static juce::Result installMissing();

    // The file of a help page ("library.html", "library.html#trees"), or an
    // empty file when the name leads outside the help folder.
    static juce::File fileForPage(const juce::String& page);
};
