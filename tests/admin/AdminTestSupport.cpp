#include "AdminTestSupport.h"

TRecordedBoxes::TRecordedBoxes() : FSaved(AdminDialogs())
{
    AdminDialogs().MessageBox = [this](const QString &text, int flags) {
        Boxes.append({text, flags});
        if (Answers.empty())
            return (flags & 0xF) == amYesNo ? amResultNo : amResultOk;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    };
    AdminDialogs().CaptionedMessageBox = [this](const QString &text, const QString &caption, int flags) {
        const int answer = AdminDialogs().MessageBox(text, flags);
        Boxes.back().Caption = caption;
        return answer;
    };
    AdminDialogs().Busy = {};
    AdminDialogs().DatabaseTool = {};
}

TRecordedBoxes::~TRecordedBoxes() { AdminDialogs() = FSaved; }

QStringList TRecordedBoxes::Texts() const
{
    QStringList out;
    for (const TBox &b : Boxes)
        out << b.Text;
    return out;
}
