#pragma once
// The performers list as its dialog edits it, apart from the widgets: the
// stored list of a project or the default list with its base tariff rate
// and main indicators, the performers ticked for one work item of a
// form-3-П estimate with their day values, and the rules of loading,
// storing, ticking, editing and saving. Questions and error messages go
// through Prompts, so the rules run without a window.
//
// The dialog opens in one of four kinds (TListIspolKind); the calculation
// type of form 3-П decides whether the day value of a ticked performer is
// its wage (types 0 and 2) or the main indicator of the estimate's kind of
// costs (types 1 and 3).

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCollIspol;
class TCollIspolBase;
class TIspol;
class TIspolBase;
class TdmData;

enum TListIspolKind : int {
    likBase = 0,    // the main window: the default list
    likItem = 1,    // the labour frame: add or edit an item
    likUpdate = 2,  // the labour frame: re-price an item from the default list
    likProject = 3, // the structure frame: the project's list
};

// The grid's logical columns.
enum TListIspolColumn : int {
    licCheck = 0,
    licDolgnost = 1,
    licIdx = 2,
    licZP = 3,
    licZPRasc = 4,
};

// The questions (true on Yes) and error messages of the rules; unset ones
// answer No and show nothing.
struct TListIspolPrompts {
    std::function<bool(const QString &text)> Ask;
    std::function<void(const QString &text)> Error;
};

class TListIspolWork {
public:
    // kind 0-3, calculation type of form 3-П (-1 none), kind of costs, the
    // language of the positions, the project (empty for the default list),
    // its estimating method and the inspection kind.
    TListIspolWork(int kind, int smtType, int vidzat, int lang, const QString &projGuid, int projType,
                   int vidInspection = 0);
    ~TListIspolWork();
    TListIspolWork(const TListIspolWork &) = delete;
    TListIspolWork &operator=(const TListIspolWork &) = delete;

    // Types 1 and 3 price by the main indicator.
    bool ByOsnPokaz() const { return FSmtType == 1 || FSmtType == 3; }
    // The main indicator of FVidzat (of the inspection kind when it has one).
    double OsnPokaz() const;
    // What the rate line shows: the main indicator for types 1 and 3, else
    // the base tariff rate.
    double StavkaValue() const;

    // The ticks become copies of the lines.
    void SetActiveIspol(const TCollIspol &lines);
    // The lines become copies of the result (FIspolList).
    void GetCollIsps(TCollIspol &lines) const;

    // Reads the project's list (unless withDefault or there is no project),
    // else the default list, into a fresh list of the project type; true
    // when a stored row came back (the list then replaced, the ticked lines
    // the list lacks added to it as user performers). Database errors pass
    // on.
    bool LoadIspols(TdmData &dm, bool withDefault);
    // Stores the list (the project's or the default one) and clears FModify.
    void SaveCollIsp(TdmData &dm);

    // The performers of the tab (their Kind), in list order.
    std::vector<TIspolBase *> Rows(int tab) const;
    // The ticked line of the code; none when it is not ticked.
    TIspol *TickedLine(const QString &code) const;
    bool IsTicked(const TIspolBase &p) const;
    bool AnyTicked() const;
    // The text a cell shows, and the text its editor starts with.
    QString CellText(const TIspolBase &p, int column) const;
    QString EditText(const TIspolBase &p, int column) const;
    // Whether the cell takes an editor: the index, wage and item-wage
    // columns; the item wage of an unticked performer only while nothing is
    // ticked.
    bool CanEdit(const TIspolBase &p, int column) const;

    // Ticks or unticks the performer; marks the list changed.
    void Tick(const TIspolBase &p);
    // An edited cell's text: true when the list's wages are to be
    // recomputed and the grid rebuilt; false when the edit stopped (an
    // error, a No, an unchanged value).
    bool SetCell(TIspolBase &p, int column, const QString &text);
    bool EditIndex(TIspolBase &p, const QString &text);
    bool EditWage(TIspolBase &p, const QString &text);
    bool EditItemWage(TIspolBase &p, const QString &text);
    // Every wage of the list from the base tariff rate.
    void Recalc();

    // The rate line: the main indicator (types 1 and 3) or the base tariff
    // rate; false with the error shown when the text is no number.
    bool SetStavka(const QString &text);
    // "Установить ЗП в расценке": the ticked lines take the main indicator
    // (types 1 and 3) or their performer's wage; the list is not marked.
    void SetStavkaRasc();

    // A new position: index 1, its wage from the base tariff rate, placed
    // after `after` (at the end when none). Returns it.
    TIspolBase *AddPosition(std::unique_ptr<TIspolBase> p, const TIspolBase *after);
    // Removes and frees it, recomputes the wages, marks the list changed.
    void DeletePosition(TIspolBase *p);
    // The job positions (both languages) of the list into the ticked lines
    // of the same code.
    void CopyPositionsToTicked();

    // The save step: the trimmed name; kinds 1 and 2 refuse with nothing
    // ticked ("Не выбран исполнитель!", false); otherwise the list is
    // stored, the positions go into the ticked lines, the result becomes
    // copies of them, each recomputed, and Apply is set.
    bool SaveStep(TdmData &dm, const QString &name);
    // "Обновить": the default list, the positions into the ticked lines,
    // the list marked changed.
    void RefreshFromDefault(TdmData &dm);

    int FKind = likBase;
    int FSmtType = -1;
    int FVidzat = 0;
    int FVidInspection = 0;
    int Lang = 0;
    QString FProjGUID;
    int FProjType = 1;
    // Kinds 0 and 2: the first load takes the default list.
    bool WithDB = false;
    std::unique_ptr<TCollIspolBase> CollIsp;
    std::unique_ptr<TCollIspol> FIspolCheckList;
    std::unique_ptr<TCollIspol> FIspolList;
    QString FRascName;
    bool FModify = false;
    bool Apply = false;
    // Kind 3: 0 the current estimate, 1 every form-3-П estimate, 255 none.
    int SelectQuestion = 0;
    TListIspolPrompts Prompts;

private:
    bool Ask(const QString &text) const { return Prompts.Ask && Prompts.Ask(text); }
    void Error(const QString &text) const
    {
        if (Prompts.Error)
            Prompts.Error(text);
    }
};
