/*
 * Reads and writes name/value rows of the Things table through the shared VmDatabase, passing
 * every text through sqlQuote. A save of all values for one name runs its delete and its inserts
 * in one database transaction, so a failure rolls back all of it and one undo takes back the whole
 * save. Edits of a single row use the model's recordId as the ThingID.
 */
#include "data/ThingModel.h"

#include "data/SqlFormat.h"
#include "data/VmDatabase.h"

// Names and values are stored exactly as given: quotes are doubled inside the
// literal, nothing else is touched.

ThingModel::ThingModel(int thingId) : DbModel(thingId, "Things", "ThingID") {}

std::vector<juce::String> ThingModel::getThings(const juce::String& name) const
{
    std::vector<juce::String> things;
    auto* db = VmDatabase::getInstance();
    if (!db->hasConnection())
        return things;
    // Each entry is the id and the value joined by "|"; for example, row 7 holding "red" gives
    // "7|red".
    auto q = db->execQuery("SELECT ThingID,Value FROM Things WHERE Name='" + sqlQuote(name) + "'");
    for (; !q.eof(); q.nextRow())
        things.push_back(juce::String(q.getIntField(0)) + "|" + q.getStringField(1));
    return things;
}

void ThingModel::addThing(const juce::String& name, const juce::String& value)
{
    VmDatabase::getInstance()->insertRow("INSERT INTO Things(Name,Value) VALUES('" +
                                         sqlQuote(name) + "', '" + sqlQuote(value) + "')");
}

void ThingModel::saveThings(const juce::String& name, const std::vector<juce::String>& values)
{
    auto* db = VmDatabase::getInstance();
    // false means store notifications keep flowing during the save; the description labels the
    // undo group.
    db->startTransaction("Save Values", false);
    db->execQuery("DELETE FROM Things WHERE Name='" + sqlQuote(name) + "'");
    // addThing goes through insertRow, which reports a row that was not added as an error; that
    // raises the error count, so endTransaction rolls the whole save back, including the delete.
    for (auto& v : values)
        addThing(name, v);
    db->endTransaction();
}

void ThingModel::overwriteThing(const juce::String& value)
{
    VmDatabase::getInstance()->execQuery("UPDATE Things SET Value='" + sqlQuote(value) +
                                         "' WHERE ThingID=" + juce::String(recordId));
}

void ThingModel::deleteThing()
{
    VmDatabase::getInstance()->execQuery("DELETE FROM Things WHERE ThingID=" +
                                         juce::String(recordId));
    // recordId is set to 0 after the row is gone.
    recordId = 0;
}

juce::String ThingModel::getThingWithId(const juce::String& name, int identifier) const
{
    auto q = VmDatabase::getInstance()->execQuery("SELECT Value FROM Things WHERE Name='" +
                                                  sqlQuote(name) +
                                                  "' AND Identifier=" + juce::String(identifier));
    return q.getStringField(0);
}

void ThingModel::saveThingWithId(const juce::String& name, int identifier,
                                 const juce::String& value)
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Save Value", false);
    // Deleting before inserting leaves at most one row for each name and identifier, and the
    // transaction makes the two statements one undo step.
    db->execQuery("DELETE FROM Things WHERE Name='" + sqlQuote(name) +
                  "' AND Identifier=" + juce::String(identifier));
    db->insertRow("INSERT INTO Things(Name,Identifier,Value) VALUES('" + sqlQuote(name) + "', " +
                  juce::String(identifier) + ", '" + sqlQuote(value) + "')");
    db->endTransaction();
}
