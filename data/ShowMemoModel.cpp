/*
 * Creates, links and deletes ShowMemos rows. A memo's start and end chunk links are written after
 * the insert, through DbModel setters, inside one group with it.
 */
#include "data/ShowMemoModel.h"

#include "data/GlimraCueModel.h"
#include "data/SqlFormat.h"
#include "data/VmDatabase.h"

void ShowMemoModel::createMemo(int lightShowId, double time, const juce::String& shortName,
                               const juce::String& memo, int countIn, int startChunkId,
                               int endChunkId, double length)
{
    auto* db = VmDatabase::getInstance();
    // Stays 0 on non-finite input or a failed insert.
    recordId = 0;
    if (!db->checkFinite({time, length}))
        return;
    juce::String name = shortName, text = memo;
    cleanStringForDb(name);
    cleanStringForDb(text);

    // A memo never exists without its chunk links.
    const int errorsBefore = db->getErrorCount();
    db->startTransaction("Add Memo", false);
    // Built in one pass, so that a "$5" typed in a memo stays as typed.
    const int id = db->insertRow("INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, "
                                 "ShortName, Memo, CountIn) VALUES(" +
                                 juce::String(lightShowId) + ", " + sqlNumber(time) + ", " +
                                 sqlNumber(length) + ", '" + name + "', '" + text + "', " +
                                 juce::String(countIn) + ")");
    if (id > 0)
    {
        // Must be set before setChunk, whose setters address the row by recordId.
        recordId = id;
        setChunk("StartMidiEventID", startChunkId);
        setChunk("EndMidiEventID", endChunkId);
    }
    db->endTransaction();
    if (db->getErrorCount() != errorsBefore)
        recordId = 0; // rolled back
    // Observers hear of the memo only after the group ended without a new error.
    if (recordId > 0)
        db->updateObs("ShowMemos", recordId, dbRecordChanged);
}

void ShowMemoModel::setChunk(const char* column, int chunkId)
{
    // A chunk id of 0 or less is stored as NULL, meaning no chunk is linked.
    if (chunkId > 0)
        setIntField(column, chunkId);
    else
        setFieldNull(column);
}

void ShowMemoModel::deleteMemo()
{
    VmDatabase::getInstance()->execQuery(
        sqlFormat("DELETE FROM ShowMemos WHERE ShowMemoID=%d", recordId));
}
