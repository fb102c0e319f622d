/*
 * Manages a set, a Sets row, and its ordered songs: SetElements rows that point at lightshows with
 * a PlayOrder and an AutoStart flag. cloneSet creates a row and pastes the source's songs into it
 * in one group. pasteSet clears this set and re-adds each song by its list index. addSetElement
 * renumbers the existing entries around the inserted position.
 */
#include "data/SetModel.h"

#include "data/SqlFormat.h"
#include "data/VmDatabase.h"

void SetModel::createSet(const juce::String& name, const juce::String& folder)
{
    auto* db = VmDatabase::getInstance();
    juce::String n = name, f = folder;
    cleanStringForDb(n);
    cleanStringForDb(f);
    recordId = db->insertRow(sqlFormat("INSERT INTO Sets(Name, Folder) VALUES('%s','%s')",
                                       n.toRawUTF8(), f.toRawUTF8()));
    if (recordId > 0)
        db->updateObs("Sets", recordId, dbRecordChanged);
}

void SetModel::cloneSet(int sourceId, const juce::String& name, const juce::String& folder)
{
    // A copy of a show never exists without its songs.
    auto* db = VmDatabase::getInstance();
    // Taken before the group opens, so an error in the insert or the paste makes the copy count as
    // failed.
    const int errorsBefore = db->getErrorCount();
    db->startTransaction("Copy Set", false);
    createSet(name, folder);
    if (recordId > 0)
        pasteSet(SetModel(sourceId));
    db->endTransaction();
    if (db->getErrorCount() != errorsBefore)
        recordId = 0; // rolled back
}

void SetModel::pasteSet(const SetModel& source)
{
    // Onto itself, clearing first would copy nothing back.
    if (source.getRecordId() == recordId)
        return;

    auto* db = VmDatabase::getInstance();
    db->startTransaction("Paste Set", false);
    // Element models only hold ids; their fields are read later from the source set's rows, which
    // the clearing below does not touch.
    auto elements = source.getSetElements();
    deleteAllSetElements();
    // Index i becomes the new PlayOrder, so orders come out 0, 1, 2 even when the source had gaps
    // or ties.
    for (int i = 0; i < (int)elements.size(); ++i)
        addSetElement(elements[(size_t)i].getIntField("LightShowID"), i,
                      elements[(size_t)i].getIntField("AutoStart") == 1);
    db->endTransaction();
}

std::vector<SetElementModel> SetModel::getSetElements() const
{
    std::vector<SetElementModel> elements;
    // Ties in PlayOrder are broken by SetElementID.
    for (auto q = VmDatabase::getInstance()->execQuery(
             sqlFormat("SELECT SetElementID FROM SetElements WHERE SetID=%d ORDER BY "
                       "PlayOrder,SetElementID",
                       recordId));
         !q.eof(); q.nextRow())
        elements.emplace_back(q.getIntField(0));
    return elements;
}

void SetModel::addSetElement(int lightShowId, int position, bool autoStart)
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Add Song To Set");
    auto elements = getSetElements();
    // Entries before position keep their index and the rest move up by one; e.g. three songs and
    // position 1 give orders 0, 2, 3, and the new song takes 1.
    for (int i = 0; i < (int)elements.size(); ++i)
        elements[(size_t)i].setIntField("PlayOrder", i < position ? i : i + 1);
    db->insertRow(sqlFormat("INSERT INTO SetElements(SetID,LightShowID,PlayOrder,AutoStart) "
                            "VALUES(%d,%d,%d,%d)",
                            recordId, lightShowId, position, autoStart ? 1 : 0));
    db->endTransaction();
}

void SetModel::deleteAllSetElements()
{
    VmDatabase::getInstance()->execQuery(
        sqlFormat("DELETE FROM SetElements WHERE SetID=%d", recordId));
}

void SetModel::deleteSet()
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Delete Set");
    // The songs first, so that one undo brings the show back before them.
    db->execQuery(sqlFormat("DELETE FROM SetElements WHERE SetID=%d", recordId));
    db->execQuery(sqlFormat("DELETE FROM Sets WHERE SetID=%d", recordId));
    db->endTransaction();
}
