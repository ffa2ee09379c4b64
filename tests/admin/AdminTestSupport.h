#pragma once
// Helpers of the administrator program's tests: the message boxes the model
// shows, recorded and answered.

#include "UAdminDialogs.h"

#include <QString>
#include <QStringList>

#include <deque>

// Binds AdminDialogs to a recorder for the life of the object: every box is
// recorded; questions take the queued answers (amResultNo when none is
// left).
class TRecordedBoxes {
public:
    TRecordedBoxes();
    ~TRecordedBoxes();
    TRecordedBoxes(const TRecordedBoxes &) = delete;
    TRecordedBoxes &operator=(const TRecordedBoxes &) = delete;

    struct TBox {
        QString Text;
        int Flags = 0;
        // Empty for the program's title.
        QString Caption{};
    };
    QList<TBox> Boxes;
    std::deque<int> Answers;

    QStringList Texts() const;

private:
    TAdminDialogs FSaved;
};

// A database file with the marker table of a kind (none for nullptr) and a
// GETVERSION procedure returning `version` (none when negative).
void MakeVersionedDatabase(const QString &file, const char *marker, int version);
