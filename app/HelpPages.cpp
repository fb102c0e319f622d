/*
 * Locates the manual and the help pages in the support folder, and writes the program's built-in
 * copies there where they are missing. installMissing skips files that are already present and
 * stops at the first one it cannot write. fileForPage maps a page name to a file that must lie
 * inside the help folder.
 */
#include "app/HelpPages.h"

#include "platform/SupportFolder.h"

juce::File HelpPages::getManualFile()
{
    return getDocumentationFolder().getChildFile("Velmora.html");
}

juce::Result HelpPages::installMissing()
{
    const auto* files = getShippedFiles();
    for (int i = 0; i < getNumShippedFiles(); ++i)
    {
        const auto& shipped = files[i];
        auto target = getSupportFolder().getChildFile(shipped.folder).getChildFile(shipped.name);
        if (target.existsAsFile())
            continue;
        auto created = target.getParentDirectory().createDirectory();
        if (created.failed())
            return juce::Result::fail(target.getParentDirectory().getFullPathName() + ": " +
                                      created.getErrorMessage());
        // Through a temporary file, so that a failed write leaves no half page
        // that would count as installed next time.
        juce::TemporaryFile temp(target);
        bool written = false;
        {
            juce::FileOutputStream out(temp.getFile());
            written = out.openedOk() && out.write(shipped.data, shipped.size);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
        // A failed write, or a file whose size differs from the shipped size, is never moved over
        // the target; the temporary file is discarded instead.
        if (!written || temp.getFile().getSize() != (juce::int64)shipped.size ||
            !temp.overwriteTargetFileWithTemporary())
            return juce::Result::fail(target.getFullPathName() + " could not be written.");
    }
    return juce::Result::ok();
}

juce::File HelpPages::fileForPage(const juce::String& page)
{
    auto name = page.upToFirstOccurrenceOf("#", false, false);
    if (name.isEmpty() || juce::File::isAbsolutePath(name))
        return {};
    auto folder = getHelpFolder();
    auto file = folder.getChildFile(name);
    // Catches names such as "../x.html", which getChildFile resolves to a place outside the help
    // folder.
    if (!file.isAChildOf(folder))
        return {};
    return file;
}
