#pragma once
// The frame that lists the parameters of a calculation line of the
// additional costs - "Исходные данные" and "Расчет" - with their values, and
// lets the user change the editable ones in place. A change is checked
// against the list (when one is given) and as a survey input value, and
// rolled back with a message when a check fails.

#include <QFrame>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TCollDopZatrati;
class TDopZatrati;

class TfrDopzatRaschet : public QFrame {
public:
    explicit TfrDopzatRaschet(QWidget *parent = nullptr);

    struct TOptions {
        std::function<void()> RefreshMain; // run before every reload
        std::function<void()> ModifyMain;  // run after every accepted change
        bool ShowV2 = true;                // the "Расчет" group
        bool ShowCantEdit = true;          // parameters that cannot be edited
        bool ShowValues = true;            // values rather than formulas
        bool ShowCantShow = false;         // parameters marked not to be shown
        TCollDopZatrati *List = nullptr;   // checks formulas against it
        int Lang = 0;                      // captions: 0 Russian, 1 Ukrainian
    };
    void Init(TDopZatrati *line, const TOptions &options);
    // Shows another line.
    void SetDopzat(TDopZatrati *line);
    TDopZatrati *Dopzat() const { return Fdz; }
    void ClearGrid();
    // Reloads the line, focusing the parameter of that variable (else the
    // top row).
    void LoadRaschet(TDopZatrati *line, const QString &focusVar = QString());

    // Where a refused value's message goes (an information box by default).
    std::function<void(const QString &)> OnMessage;

    QTreeWidget *Tree() const { return FTree; }
    // Stores a typed value of the row's parameter as it is done after the
    // in-place editor closes: false, with the old formula kept and the
    // editor reopened, when a check refuses it.
    bool CommitValue(QTreeWidgetItem *row, const QString &text);

private:
    void AddGroup(const QString &caption, bool inputs);

    QTreeWidget *FTree = nullptr;
    TDopZatrati *Fdz = nullptr;
    TOptions FOptions;
};
