#include "data/AudioFileModel.h"

#include "data/LightShowModel.h"
#include "data/SqlFormat.h"
#include "data/VmDatabase.h"
#include "platform/AudioFileCheck.h"
#include "platform/Dialogs.h"
#include "platform/FormatManager.h"
#include "platform/SupportFolder.h"

#include <cmath>

namespace
{
juce::String mediaFolder;

void reportMediaError(const juce::String& title, const juce::String& text)
{
    Dialogs::showMessage(DialogIcon::warning, title,
                         text + "\n\nPlease report this issue to " + supportContactAddress);
}

juce::String fileNameOf(const juce::String& path)
{
    return path.fromLastOccurrenceOf("/", false, false);
}

juce::String relativePathOf(const juce::String& sourcePath)
{
    return sourceFolderName(sourcePath) + "/" + fileNameOf(sourcePath);
}

// Paths are kept with "/" between folders. Only where a backslash is the
// separator does it become "/"; elsewhere it is a letter of the file's name.
void useForwardSlashes(juce::String& path)
{
    if (juce::File::getSeparatorChar() == '\\')
        cleanupPathString(path);
}
} // namespace

juce::String getVelmoraMediaFolder()
{
    if (mediaFolder.isEmpty())
        mediaFolder = getSupportFolder().getChildFile("Media Files").getFullPathName() + "/";
    return mediaFolder;
}

juce::String sourceFolderName(const juce::String& sourcePath)
{
    auto parent = sourcePath.upToLastOccurrenceOf("/", false, false);
    if (!parent.contains("/"))
        return {};
    return parent.fromLastOccurrenceOf("/", false, false);
}

bool AudioFileModel::copyFileToMediaFolder(const juce::String& sourcePath)
{
    juce::File media(getVelmoraMediaFolder());
    if (!media.isDirectory() && !media.createDirectory())
    {
        reportMediaError("Velmora Fatal Error", "[#2001] Could not create Velmora media folder.");
        return false;
    }

    auto folder = media.getChildFile(sourceFolderName(sourcePath));
    if (!folder.isDirectory() && !folder.createDirectory())
    {
        reportMediaError("File Error", "[#2002] Could not create Velmora media subfolder.");
        return false;
    }

    juce::File source(sourcePath);
    auto destination = folder.getChildFile(fileNameOf(sourcePath));
    if (source != destination)
    {
        // Through a temporary file: a copy that fails half way leaves the old
        // audio of the track in place. Its name is short and plain, whatever the
        // audio file's name: a name near the file system's limit must still fit.
        juce::TemporaryFile temporary(
            destination, folder.getNonexistentChildFile(".velmora-import", ".tmp", false));
        if (!source.existsAsFile() || !source.copyFileTo(temporary.getFile()) ||
            !temporary.overwriteTargetFileWithTemporary())
        {
            reportMediaError("File Error",
                             "[#2003] Could not copy audio file into Velmora media folder.");
            return false;
        }
    }

    juce::File thumbnail(destination.getFullPathName() + ".glimra");
    if (!thumbnail.deleteFile())
    {
        reportMediaError("File Error", "[#2004] Could not remove old wave thumbnail file.");
        return false;
    }
    return true;
}

void AudioFileModel::addNewFromPath(const juce::String& sourcePath)
{
    juce::String source = sourcePath;
    useForwardSlashes(source);

    // Another track's audio is never replaced without asking: the library asks
    // before it calls replaceFromPath. A file that is in already is that track.
    if (getFromPath(source))
        return;
    double lengthSecs = 0.0;
    if (!checkAudioFile(source, lengthSecs) || !copyFileToMediaFolder(source))
        return;

    auto* db = VmDatabase::getInstance();
    juce::String relativePath = relativePathOf(source);
    juce::String name = juce::File(source).getFileNameWithoutExtension();
    // Quoted only: a backslash is a letter of the name here, not a separator.
    relativePath = sqlQuote(relativePath);
    name = sqlQuote(name);

    // A track never exists without its default lightshow.
    const int errorsBefore = db->getErrorCount();
    db->startTransaction("Import Track", false);
    const int id = db->insertRow("INSERT INTO AudioFiles(Name, Path, LengthSecs) VALUES('" + name +
                                 "','" + relativePath + "'," + sqlNumber(lengthSecs, 6) + ")");
    if (id > 0)
        LightShowModel().createLightShow(id, "Default lightshow", {}, {}, 120);
    db->endTransaction();
    recordId = db->getErrorCount() == errorsBefore ? id : 0;
    if (recordId > 0)
        db->updateObs("AudioFiles", recordId, dbRecordChanged);
}

void AudioFileModel::replaceFromPath(const juce::String& sourcePath)
{
    juce::String source = sourcePath;
    useForwardSlashes(source);
    double lengthSecs = 0.0;
    if (checkAudioFile(source, lengthSecs) && copyFileToMediaFolder(source))
        calcLengthSecs();
}

bool AudioFileModel::checkAudioFile(const juce::String& sourcePath, double& lengthSecs)
{
    // A file no reader can play, or whose header cannot be believed, never
    // becomes a track: it would play as silence or stop the show early.
    // A source that is not there is the copy's failure, told with its number.
    if (!juce::File(sourcePath).existsAsFile())
        return true;
    auto result = AudioFileCheck::check(juce::File(sourcePath), lengthSecs);
    if (result.wasOk())
        return true;
    Dialogs::showMessage(DialogIcon::warning, "Audio file not imported", result.getErrorMessage());
    return false;
}

bool AudioFileModel::getFromPath(const juce::String& sourcePath)
{
    juce::String source = sourcePath;
    useForwardSlashes(source);
    int id = VmDatabase::getInstance()
                 ->execQuery("SELECT AudioFileID FROM AudioFiles WHERE Path='" +
                             sqlQuote(relativePathOf(source)) + "'")
                 .getIntField(0);
    if (id <= 0)
        return false;
    recordId = id;
    return true;
}

juce::String AudioFileModel::getFullPath() const
{
    return getVelmoraMediaFolder() + getStringField("Path");
}

juce::String AudioFileModel::getFolder() const
{
    return getStringField("Path").upToLastOccurrenceOf("/", false, false);
}

bool AudioFileModel::fileExists() const
{
    return juce::File(getFullPath()).existsAsFile();
}

bool AudioFileModel::checkFileExists()
{
    if (fileExists())
        return true;

    juce::File missing(getFullPath());
    auto fileName = missing.getFileName();
    Dialogs::showMessage(DialogIcon::info, "Audio file not found in Velmora media folder",
                         "File '" + fileName +
                             "' not found - please locate it in the next "
                             "window...");

    juce::File chosen;
    auto start =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(fileName);
    if (!Dialogs::chooseFileToOpen("Locate " + fileName, start, "*" + missing.getFileExtension(),
                                   chosen))
        return false;

    if (chosen.existsAsFile() && chosen.getFileName() == fileName)
    {
        juce::String chosenPath = chosen.getFullPathName();
        useForwardSlashes(chosenPath);
        // A copy that failed has shown its box; the track still has no audio.
        if (!copyFileToMediaFolder(chosenPath))
            return false;
        setStringField("Path", relativePathOf(chosenPath));
        return true;
    }
    Dialogs::showMessage(DialogIcon::warning, "Audio file not found",
                         "Could not find '" + fileName + "' in your chosen location.");
    return false;
}

double AudioFileModel::getLengthSecs()
{
    double stored = getFloatField("LengthSecs");
    return stored != 0.0 ? stored : calcLengthSecs();
}

double AudioFileModel::calcLengthSecs()
{
    std::unique_ptr<juce::AudioFormatReader> reader(
        formatManager.createReaderFor(juce::File(getFullPath())));
    if (reader == nullptr || reader->sampleRate <= 0)
        return 0.0;
    double length = (double)reader->lengthInSamples / reader->sampleRate;
    if (!std::isfinite(length))
        return 0.0;
    // Measuring is not an edit: nothing of it goes on the undo stack.
    if (sqlNumber(getFloatField("LengthSecs"), 6) != sqlNumber(length, 6) &&
        VmDatabase::getInstance()->execUntracked(
            sqlFormat("UPDATE AudioFiles SET LengthSecs=%s WHERE AudioFileID=%d",
                      sqlNumber(length, 6).toRawUTF8(), recordId)))
        notifyChange(dbRecordChanged);
    return length;
}

std::vector<LightShowModel> AudioFileModel::getLightShows() const
{
    std::vector<LightShowModel> shows;
    for (auto q = VmDatabase::getInstance()->execQuery(
             sqlFormat("SELECT LightShowID FROM LightShows WHERE AudioFileID=%d", recordId));
         !q.eof(); q.nextRow())
        shows.emplace_back(q.getIntField(0));
    return shows;
}

void AudioFileModel::deleteAudioFile()
{
    VmDatabase::getInstance()->execQuery(
        sqlFormat("DELETE FROM AudioFiles WHERE AudioFileID=%d", recordId));
}
