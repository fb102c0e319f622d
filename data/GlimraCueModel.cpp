/*
 * Writes GlimraCues rows for one model. createCue inserts a row and points the model at its new
 * id, updateCue rewrites the six editable columns of that id in one UPDATE, and deleteCue removes
 * the row. Bank and preset text pass through cleanStringForDb before being put between quotes, and
 * all four times are checked with checkFinite first.
 */
#include "data/GlimraCueModel.h"

#include "data/SqlFormat.h"
#include "data/VmDatabase.h"

void GlimraCueModel::createCue(int lightShowId, double time, double duration, double fadeIn,
                               double fadeOut, const juce::String& bank, const juce::String& preset)
{
    auto* db = VmDatabase::getInstance();
    // Cleared first, so a non-finite time or a failed insert leaves the model at 0 and no observer
    // is told.
    recordId = 0;
    if (!db->checkFinite({time, duration, fadeIn, fadeOut}))
        return;
    juce::String b = bank, p = preset;
    cleanStringForDb(b);
    cleanStringForDb(p);
    recordId = db->insertRow(
        sqlFormat("INSERT INTO GlimraCues(LightShowID, CueTime, CueDuration, "
                  "FadeInTime, FadeOutTime, BankName, PresetName) VALUES(%d, %s, %s, "
                  "%s, %s, '%s', '%s')",
                  lightShowId, sqlNumber(time, 6).toRawUTF8(), sqlNumber(duration, 6).toRawUTF8(),
                  sqlNumber(fadeIn, 6).toRawUTF8(), sqlNumber(fadeOut, 6).toRawUTF8(),
                  b.toRawUTF8(), p.toRawUTF8()));
    if (recordId > 0)
        db->updateObs("GlimraCues", recordId, dbRecordChanged);
}

void GlimraCueModel::updateCue(double time, double duration, double fadeIn, double fadeOut,
                               const juce::String& bank, const juce::String& preset)
{
    auto* db = VmDatabase::getInstance();
    // A non-finite value leaves the row exactly as it was.
    if (!db->checkFinite({time, duration, fadeIn, fadeOut}))
        return;
    juce::String b = bank, p = preset;
    cleanStringForDb(b);
    cleanStringForDb(p);
    db->execQuery("UPDATE GlimraCues SET BankName='" + b + "',PresetName='" + p +
                  "',CueTime=" + sqlNumber(time) + ",CueDuration=" + sqlNumber(duration) +
                  ",FadeInTime=" + sqlNumber(fadeIn) + ",FadeOutTime=" + sqlNumber(fadeOut) +
                  " WHERE GlimraCueID=" + juce::String(recordId));
}

void GlimraCueModel::deleteCue()
{
    VmDatabase::getInstance()->execQuery(
        sqlFormat("DELETE FROM GlimraCues WHERE GlimraCueID=%d", recordId));
}
