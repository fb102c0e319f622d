/*
 * Gives each model a handle on one row, named by table, key column and recordId, and turns field
 * reads and writes into single SQL statements run through the VmDatabase instance. Every getter
 * runs a fresh SELECT for one column, so no value is cached in the model. Setters do nothing in
 * read-only mode. Most of them read the current value first and skip the write when nothing would
 * change. A real write is followed by notifyChange, which passes table name, id and change type to
 * updateObs.
 */
#include "data/DbModel.h"

#include "data/SqlFormat.h"
#include "data/VmDatabase.h"

DbModel::DbModel(int id, const char* table, const char* keyColumn)
    : recordId(id), tableName(table), idColumn(keyColumn)
{
}

juce::String DbModel::selectFieldSql(const juce::String& field) const
{
    // Table, key column and field are spliced in as raw text and only the id goes in as a number;
    // e.g. field BankName on GlimraCues id 7 gives SELECT BankName FROM GlimraCues WHERE
    // GlimraCueID = 7.
    return sqlFormat("SELECT %s FROM %s WHERE %s = %d", field.toRawUTF8(), tableName.toRawUTF8(),
                     idColumn.toRawUTF8(), recordId);
}

juce::String DbModel::getStringField(const juce::String& field) const
{
    return VmDatabase::getInstance()->execQuery(selectFieldSql(field)).getStringField(0);
}

double DbModel::getFloatField(const juce::String& field) const
{
    return VmDatabase::getInstance()->execQuery(selectFieldSql(field)).getFloatField(0);
}

int DbModel::getIntField(const juce::String& field) const
{
    return VmDatabase::getInstance()->execQuery(selectFieldSql(field)).getIntField(0);
}

void DbModel::setStringField(const juce::String& field, const juce::String& value,
                             DbChangeType type)
{
    if (readOnly)
        return;
    // Compare with the text as it will be stored, so that a quote in the text
    // does not make every save look like a change.
    juce::String stored = value;
    cleanupPathString(stored);
    if (getStringField(field) == stored)
        return;

    juce::String cleaned = value;
    cleanStringForDb(cleaned);
    VmDatabase::getInstance()->execQuery("UPDATE " + tableName + " SET " + field + "='" + cleaned +
                                         "' WHERE " + idColumn + "=" + juce::String(recordId));
    notifyChange(type);
}

void DbModel::setFloatField(const juce::String& field, double value, DbChangeType type)
{
    if (readOnly || !VmDatabase::getInstance()->checkFinite({value}))
        return;
    {
        // Stored with six decimals: compare at that precision.
        auto q = VmDatabase::getInstance()->execQuery(selectFieldSql(field));
        // With no row for this id, 0 counts as the stored value. A NULL field matches nothing, so
        // writing 0 into a NULL field still updates and notifies. E.g. stored 2.5 and new
        // 2.5000001 render alike at six places, so nothing is written.
        bool missing = q.eof();
        if (missing ? value == 0.0
                    : !q.fieldIsNull(0) && sqlNumber(q.getFloatField(0), 6) == sqlNumber(value, 6))
            return;
    }
    VmDatabase::getInstance()->execQuery(
        sqlFormat("UPDATE %s SET %s=%s WHERE %s=%d", tableName.toRawUTF8(), field.toRawUTF8(),
                  sqlNumber(value, 6).toRawUTF8(), idColumn.toRawUTF8(), recordId));
    notifyChange(type);
}

void DbModel::setIntField(const juce::String& field, int value, DbChangeType type)
{
    if (readOnly)
        return;
    {
        auto q = VmDatabase::getInstance()->execQuery(selectFieldSql(field));
        bool missing = q.eof();
        // Same rule as for floats: a missing row matches only 0, and a NULL field matches no
        // value.
        if (missing ? value == 0 : !q.fieldIsNull(0) && q.getIntField(0) == value)
            return;
    }
    VmDatabase::getInstance()->execQuery(sqlFormat("UPDATE %s SET %s=%d WHERE %s=%d",
                                                   tableName.toRawUTF8(), field.toRawUTF8(), value,
                                                   idColumn.toRawUTF8(), recordId));
    notifyChange(type);
}

void DbModel::setFieldNull(const juce::String& field, DbChangeType type)
{
    if (readOnly)
        return;
    // Unlike the other setters this writes without comparing first, so it notifies even when the
    // field was already NULL.
    VmDatabase::getInstance()->execQuery(sqlFormat("UPDATE %s SET %s=NULL WHERE %s=%d",
                                                   tableName.toRawUTF8(), field.toRawUTF8(),
                                                   idColumn.toRawUTF8(), recordId));
    notifyChange(type);
}

DbModel& DbModel::enableReadOnlyMode()
{
    readOnly = true;
    return *this;
}

void DbModel::notifyChange(DbChangeType type) const
{
    VmDatabase::getInstance()->updateObs(tableName.toRawUTF8(), recordId, type);
}
