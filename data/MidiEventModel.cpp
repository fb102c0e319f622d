/*
 * Handles a MIDI chunk, a MidiEvents row named by category and name, with its MidiMessages rows,
 * and plays a chunk out through MidiServer. readMidiMessages fetches all six message columns in
 * one query, and both copying and transmit work from that list rather than from per-message
 * models. transmit drops messages with no device or that fail isSendable, groups the rest into one
 * MidiBuffer per device name, and hands each buffer to the server. When no server instance exists
 * nothing is sent.
 */
#include "data/MidiEventModel.h"

#include "data/SqlFormat.h"
#include "data/VmDatabase.h"
#include "engine/MidiServer.h"

#include <cmath>
#include <limits>
#include <map>

namespace
{
// Messages without a device last, so that the editor lists them at the end.
const char* const messageOrder =
    " ORDER BY CASE OutDevice WHEN '' THEN 1 ELSE 0 END, Time,OutDevice,Channel,Message";

// Returns a copy run through cleanStringForDb, so names are stored and looked up in the same form.
juce::String cleaned(juce::String text)
{
    cleanStringForDb(text);
    return text;
}

// Status of a program change; it carries one data byte, so its second byte is neither checked nor
// sent.
constexpr int programChange = 192;

// The editor stores only channel messages with channels 0 to 15 and data 0 to
// 127. Anything else comes from a damaged or hand-edited library and would put
// another kind of message, or a stray status byte, on a stage device.
bool isSendable(const double time, int channel, int message, int data1, int data2)
{
    // transmit truncates the same product to an int sample position, so it must be finite and in
    // int range; with a rate of 1000, time 0.25 gives 250.
    const double position = std::trunc(time * MidiServer::bufferSampleRate);
    const bool placeable = std::isfinite(position) &&
                           position >= double(std::numeric_limits<int>::min()) &&
                           position <= double(std::numeric_limits<int>::max());
    // Accepts the seven status values 0x80, 0x90 and so on up to 0xE0, with the channel nibble
    // clear; the channel is stored apart and ORed in when sending.
    const bool channelMessage = message >= 0x80 && message <= 0xE0 && (message & 0x0F) == 0;
    auto isData = [](int d) { return d >= 0 && d <= 127; };
    return placeable && channelMessage && channel >= 0 && channel <= 15 && isData(data1) &&
           (message == programChange || isData(data2));
}
} // namespace

void MidiEventModel::createMidiEvent(const juce::String& category, const juce::String& name)
{
    auto* db = VmDatabase::getInstance();
    recordId = db->insertRow(sqlFormat("INSERT INTO MidiEvents(Name, Category) VALUES('%s','%s')",
                                       cleaned(name).toRawUTF8(), cleaned(category).toRawUTF8()));
    // Observers are told only when the insert gave an id.
    if (recordId != 0)
        notifyChange(dbRecordChanged);
}

void MidiEventModel::cloneMidiEvent(int sourceId, const juce::String& category,
                                    const juce::String& name)
{
    // A copy never exists without its messages.
    auto* db = VmDatabase::getInstance();
    // Taken before the group opens, so an error from the insert or the paste counts as failure.
    const int errorsBefore = db->getErrorCount();
    db->startTransaction("Copy MIDI Chunk", false);
    createMidiEvent(category, name);
    if (recordId != 0)
        pasteMidiEvent(MidiEventModel(sourceId));
    db->endTransaction();
    if (db->getErrorCount() != errorsBefore)
        recordId = 0; // rolled back
}

void MidiEventModel::pasteMidiEvent(const MidiEventModel& source)
{
    // Read before deleting: pasting a chunk onto itself must not empty it.
    const auto messages = source.readMidiMessages();
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Paste MIDI Chunk", false);
    deleteAllMidiMessages();
    for (auto& m : messages)
        addMidiMessage(m.time, m.device, m.channel, m.message, m.data1, m.data2);
    db->endTransaction();
}

bool MidiEventModel::getMidiEvent(int id)
{
    auto q = VmDatabase::getInstance()->execQuery(
        sqlFormat("SELECT MidiEventID FROM MidiEvents WHERE MidiEventID=%d", id));
    // No such chunk: recordId keeps its previous value.
    if (q.eof())
        return false;
    recordId = q.getIntField(0);
    return true;
}

bool MidiEventModel::doesEventExist(const juce::String& category, const juce::String& name) const
{
    // Compares with cleaned text because createMidiEvent stores both names cleaned.
    return !VmDatabase::getInstance()
                ->execQuery(sqlFormat(
                    "SELECT MidiEventID FROM MidiEvents WHERE Category='%s' AND Name='%s'",
                    cleaned(category).toRawUTF8(), cleaned(name).toRawUTF8()))
                .eof();
}

juce::String MidiEventModel::getFullName() const
{
    return getStringField("Category") + ": " + getStringField("Name");
}

std::vector<MidiMessageModel> MidiEventModel::getMidiMessages() const
{
    std::vector<MidiMessageModel> messages;
    // Same ordering as readMidiMessages, so the two lists line up row for row.
    for (auto q = VmDatabase::getInstance()->execQuery(
             sqlFormat("SELECT MidiMessageID FROM MidiMessages WHERE MidiEventID=%d", recordId) +
             messageOrder);
         !q.eof(); q.nextRow())
        messages.emplace_back(q.getIntField(0));
    return messages;
}

std::vector<MidiEventModel::Message> MidiEventModel::readMidiMessages() const
{
    // One query in the order of getMidiMessages, instead of six per message.
    std::vector<Message> messages;
    for (auto q = VmDatabase::getInstance()->execQuery(
             sqlFormat("SELECT Time,OutDevice,Channel,Message,Data1,Data2 FROM MidiMessages "
                       "WHERE MidiEventID=%d",
                       recordId) +
             messageOrder);
         !q.eof(); q.nextRow())
        messages.push_back({q.getFloatField(0), q.getStringField(1), q.getIntField(2),
                            q.getIntField(3), q.getIntField(4), q.getIntField(5)});
    return messages;
}

void MidiEventModel::addMidiMessage(double time, const juce::String& deviceName, int channel,
                                    int message, int data1, int data2)
{
    auto* db = VmDatabase::getInstance();
    // A non-finite time drops the message silently; channel, status and data are stored as given,
    // which is why transmit filters with isSendable.
    if (!db->checkFinite({time}))
        return;
    db->insertRow(sqlFormat("INSERT INTO MidiMessages(MidiEventID,Time,OutDevice,Channel,Message,"
                            "Data1,Data2) VALUES(%d,%s,'%s',%d,%d,%d,%d)",
                            recordId, sqlNumber(time, 6).toRawUTF8(),
                            cleaned(deviceName).toRawUTF8(), channel, message, data1, data2));
}

void MidiEventModel::deleteAllMidiMessages()
{
    VmDatabase::getInstance()->execQuery(
        sqlFormat("DELETE FROM MidiMessages WHERE MidiEventID=%d", recordId));
}

void MidiEventModel::deleteMidiEvent()
{
    auto* db = VmDatabase::getInstance();
    db->startTransaction("Delete MIDI Chunk");
    // Messages first, then the chunk row, in one named group.
    db->execQuery(sqlFormat("DELETE FROM MidiMessages WHERE MidiEventID=%d", recordId));
    db->execQuery(sqlFormat("DELETE FROM MidiEvents WHERE MidiEventID=%d", recordId));
    db->endTransaction();
}

int MidiEventModel::getUsageCount() const
{
    // Counts memos that use this chunk as start or end; a memo using it for both counts once.
    return VmDatabase::getInstance()
        ->execQuery(sqlFormat("SELECT COUNT(ShowMemoID) FROM ShowMemos WHERE "
                              "StartMidiEventID=%d OR EndMidiEventID=%d",
                              recordId, recordId))
        .getIntField(0);
}

void MidiEventModel::transmit() const
{
    std::map<juce::String, juce::MidiBuffer> buffers;
    for (auto& m : readMidiMessages())
    {
        // No device is ever matched by an empty name, even if one has no name.
        if (m.device.isEmpty() || !isSendable(m.time, m.channel, m.message, m.data1, m.data2))
            continue;
        // std::map keeps one buffer per device name and later sends them in name order.
        auto& buffer = buffers[m.device];
        // E.g. note-on 0x90 on channel 3 gives status 0x93.
        const int status = m.message | m.channel;
        const auto message = m.message == programChange
                                 ? juce::MidiMessage(status, m.data1, m.time)
                                 : juce::MidiMessage(status, m.data1, m.data2, m.time);
        // Equal positions keep the order added, which is the list order.
        buffer.addEvent(message, (int)std::trunc(m.time * MidiServer::bufferSampleRate));
    }

    auto* server = MidiServer::getInstance();
    if (server == nullptr)
        return;
    for (auto& [device, buffer] : buffers)
        server->sendBuffer(device, buffer, juce::Time::getMillisecondCounter() + 1.0);
}
