#pragma once
// The analytic variables that one rate line adds its sum into: names of
// basis-price variables (those holding ".Б", ".БАЗА" included) and names of
// market-price variables. Names are kept upper-cased and without duplicates.

#include "Streams.h"

#include <QString>
#include <QStringList>

// Delimiter of the delimited-text form of the name lists.
inline constexpr QChar CharDelim = QChar(';');

class TAnalyticVariablesList {
public:
    void Clear();
    // Copies another list through its stream form.
    void Assign(const TAnalyticVariablesList &source);

    // Files the upper-cased name under basis (it holds ".Б") or market.
    void AddVar(const QString &name);
    void AddVar_Basis(const QString &name);
    void AddVar_Rinok(const QString &name);
    // ";"-delimited names (quoted items, blanks also separate), added one by
    // one; the Set forms empty the list first.
    void AddVarList_Basis(const QString &text);
    void AddVarList_Rinok(const QString &text);
    void SetVarList_Basis(const QString &text);
    void SetVarList_Rinok(const QString &text);
    void DelVar_Rinok(const QString &name);

    QString GetVar_BasisString() const;
    QString GetVar_RinokString() const;

    bool IsVarExists(const QString &name) const;
    bool IsVarBasisExists(const QString &name) const;
    bool IsVarRinokExists(const QString &name) const;

    // Property 1: market names, property 2: basis names, each as text lines
    // ended by CR LF.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    QStringList FVar_Rinok;
    QStringList FVar_Basis;
};
