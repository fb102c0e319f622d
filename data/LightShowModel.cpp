/*
 * Manages a lightshow row together with the cue and memo rows that hang off it by LightShowID.
 * Copying goes through pasteLightShow, which clears this show's cues and memos and recreates each
 * of the source's through GlimraCueModel and ShowMemoModel, so the copies get new ids and their
 * own notifications. Deleting, clearing and pasting each run inside a named transaction, and the
 * clearing groups nest inside the paste group. Lists of cues and memos and the count of set
 * entries are read fresh from the database on every call.
 */
#include "data/LightShowModel.h"

#include "data/SqlFormat.h"
#include "data/VmDatabase.h"

void LightShowModel::createLightShow(int audioFileId, const juce::String& name,
                                     const juce::String& glimraShowName, const juce::String& note,
                                     double tempo)
{
    auto* db = VmDatabase::getInstance();
    recordId = 0;
    if (!db->checkFinite({tempo}))
        return;
    juce::String n = name, show = glimraShowName, text = note;
    cleanStringForDb(n);
    cleanStringForDb(show);
    cleanStringForDb(text);
    recordId = db->insertRow(sqlFormat("INSERT INTO LightShows(AudioFileID, Name, GlimraShowName, "
                                       "Note, Tempo) VALUES(%d,'%s','%s','%s',%s)",
                                       audioFileId, n.toRawUTF8(), show.toRawUTF8(),
                                       text.toRawUTF8(), sqlNumber(tempo, 6).toRawUTF8()));
    if (recordId > 0)
        db->updateObs("LightShows", recordId, dbRecordChanged);
}

void LightShowModel::cloneLightShow(int sourceId, const juce::String& name,
                                    const juce::String& note)
{
    auto* db = VmDatabase::getInstance();
    // Everything up to the matching endTransaction, the new row plus its pasted cues and memos,
    // forms one group.
    db->startTransaction("Copy Lightshow");
    LightShowModel source(sourceId);
    // The source's fields are read before the new row exists; a non-finite tempo makes
    // createLightShow leave recordId at 0, so nothing is pasted.
    auto tempo = source.getFloatField("Tempo");
    auto showName = source.getStringField("GlimraShowName");
    auto audioFileId = source.getIntField("AudioFileID");
    // Counted inside the group, so any database error raised while creating or pasting marks the
    // copy as failed.
    const int errorsBefore = db->getErrorCount();
    createLightShow(audioFileId, name, showName, note, tempo);
    if (recordId > 0)
        pasteLightShow(source);
    db->endTransaction();
    if (db->getErrorCount() != errorsBefore)
        recordId = 0; // the group was rolled back
}

void LightShowModel::pasteLightShow(const LightShowModel& source)
{
    // Onto itself, clearing first would copy nothing back.
    if (source.getRecordId() == recordId)
        return;

    auto* db = VmDatabase::getInstance();
    db->startTransaction("Paste Lightshow", false);
    // Clearing this show runs its own nested groups inside the paste group.
    deleteAllCues();
    deleteAllNotes();
    for (auto& cue : source.getCues())
    {
        auto preset = cue.getStringField("PresetName");
        auto bank = cue.getStringField("BankName");
        auto fadeOut = cue.getFloatField("FadeOutTime");
        auto fadeIn = cue.getFloatField("FadeInTime");
        auto duration = cue.getFloatField("CueDuration");
        auto time = cue.getFloatField("CueTime");
        // A fresh model per cue, so each copy is inserted as a new row with its own id under this
        // show; a cue whose times are not finite is skipped by createCue.
        GlimraCueModel().createCue(recordId, time, duration, fadeIn, fadeOut, bank, preset);
    }
    for (auto& memo : source.getMemos())
    {
        auto length = memo.getFloatField("MemoLength");
        auto endChunk = memo.getIntField("EndMidiEventID");
        auto startChunk = memo.getIntField("StartMidiEventID");
        auto countIn = memo.getIntField("CountIn");
        auto text = memo.getStringField("Memo");
        auto shortName = memo.getStringField("ShortName");
        auto time = memo.getFloatField("MemoTime");
        // createMemo turns chunk ids of 0 or less into NULL links.
        ShowMemoModel().createMemo(recordId, time, shortName, text, countIn, startChunk, endChunk,
                                   length);
    }
    db->endTransaction();
}

int LightShowModel::deleteLightShow()
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Delete Lightshow");
    // Cues and memos first, so that one undo brings the lightshow back before them.
    db->execQuery(sqlFormat("DELETE FROM GlimraCues WHERE lightShowID=%d", recordId));
    db->execQuery(sqlFormat("DELETE FROM ShowMemos WHERE lightShowID=%d", recordId));
    db->execQuery(sqlFormat("DELETE FROM LightShows WHERE lightShowID=%d", recordId));
    // Returns whatever endTransaction reports for the group.
    return db->endTransaction();
}

int LightShowModel::deleteAllCues()
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Delete All Cues");
    // Deleted one row at a time through GlimraCueModel, all inside one named group.
    for (auto& cue : getCues())
        cue.deleteCue();
    return db->endTransaction();
}

void LightShowModel::deleteAllNotes()
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Delete All Notes");
    for (auto& memo : getMemos())
        memo.deleteMemo();
    db->endTransaction();
}

std::vector<GlimraCueModel> LightShowModel::getCues() const
{
    std::vector<GlimraCueModel> cues;
    // Ordered by start time, then duration, so cues starting together list shortest first.
    for (auto q = VmDatabase::getInstance()->execQuery(
             sqlFormat("SELECT GlimraCueID FROM GlimraCues WHERE LightShowID=%d ORDER BY "
                       "CueTime,CueDuration",
                       recordId));
         !q.eof(); q.nextRow())
        cues.emplace_back(q.getIntField(0));
    return cues;
}

std::vector<ShowMemoModel> LightShowModel::getMemos() const
{
    std::vector<ShowMemoModel> memos;
    for (auto q = VmDatabase::getInstance()->execQuery(sqlFormat(
             "SELECT ShowMemoID FROM ShowMemos WHERE LightShowID=%d ORDER BY MemoTime", recordId));
         !q.eof(); q.nextRow())
        memos.emplace_back(q.getIntField(0));
    return memos;
}

void LightShowModel::addCue(const juce::String& bank, const juce::String& preset, double time,
                            double duration, double fadeIn, double fadeOut)
{
    auto* db = VmDatabase::getInstance();
    if (!db->checkFinite({time, duration, fadeIn, fadeOut}))
        return;
    juce::String b = bank, p = preset;
    cleanStringForDb(b);
    cleanStringForDb(p);
    // The new row's id is not kept and no observer is told here; the model still stands for the
    // lightshow.
    db->insertRow(
        sqlFormat("INSERT INTO GlimraCues(LightShowID,BankName,PresetName,CueTime,CueDuration,"
                  "FadeInTime,FadeOutTime) VALUES(%d,'%s','%s', %s, %s, %s, %s)",
                  recordId, b.toRawUTF8(), p.toRawUTF8(), sqlNumber(time, 6).toRawUTF8(),
                  sqlNumber(duration, 6).toRawUTF8(), sqlNumber(fadeIn, 6).toRawUTF8(),
                  sqlNumber(fadeOut, 6).toRawUTF8()));
}

void LightShowModel::addMemo(const juce::String& shortName, const juce::String& memo, double time,
                             int countIn, int startChunkId, int endChunkId, double length)
{
    auto* db = VmDatabase::getInstance();
    if (!db->checkFinite({time, length}))
        return;
    // The insert and both chunk links form one group named Add Memo.
    db->startTransaction("Add Memo");
    juce::String name = shortName, text = memo;
    cleanStringForDb(name);
    cleanStringForDb(text);
    ShowMemoModel created(db->insertRow(
        sqlFormat("INSERT INTO ShowMemos(LightShowID,ShortName,Memo,MemoTime,"
                  "MemoLength,CountIn) VALUES(%d,'%s','%s',%s,%s,%d)",
                  recordId, name.toRawUTF8(), text.toRawUTF8(), sqlNumber(time, 6).toRawUTF8(),
                  sqlNumber(length, 6).toRawUTF8(), countIn)));
    // Chunk links are set only when the insert produced an id; setChunk writes NULL for ids of 0
    // or less.
    if (created.getRecordId() > 0)
    {
        created.setChunk("StartMidiEventID", startChunkId);
        created.setChunk("EndMidiEventID", endChunkId);
    }
    db->endTransaction();
}

int LightShowModel::getNumDependentSets() const
{
    // Counts set entries, not sets: a lightshow placed twice in one set counts 2.
    return VmDatabase::getInstance()
        ->execQuery(
            sqlFormat("SELECT COUNT(SetElementID) FROM SetElements WHERE LightShowID=%d", recordId))
        .getIntField(0);
}
