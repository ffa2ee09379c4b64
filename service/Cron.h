#pragma once
// Times of day written as cron texts: up to six fields separated by single
// blanks (second, minute, hour, day of month, month, day of week with 0 for
// Sunday). A field holding "*" anywhere matches every value; otherwise it is
// a comma list of items "start", "start-end", "start+step" or
// "start-end+step". Values above 59 are never set; fields missing at the end
// keep matching everything, an empty field (two blanks in a row) matches
// nothing.

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

class TCron {
public:
    enum TField { cfSecond, cfMinute, cfHour, cfDay, cfMonth, cfDayOfWeek, cfCount };

    // Everything matches.
    TCron();
    explicit TCron(const QString &text) : TCron() { Parse(text); }

    // Replaces the sets by those of the text (every set on first).
    void Parse(const QString &text);
    // Whether the local time's second, minute, hour, day, month and day of
    // the week are all in their sets.
    bool Matches(const QDateTime &localTime) const;

    uint64_t Set(TField field) const { return FSets[field]; }
    bool Contains(TField field, int value) const;

private:
    static uint64_t ParseField(const QString &field);

    std::array<uint64_t, cfCount> FSets;
};
