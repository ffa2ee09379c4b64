#include "USmetaBaseObem.h"

#include "Translation.h"
#include "UInterfaceSmetaBasePosition.h"
#include "Util.h"

int AfterSetObem(ISmetaBasePosition *line, QString *note)
{
    if (!line)
        return 0;
    if (line->IsNeedKoeffForTypicalProjects())
        return line->GetObemD() > 1 ? 2 : 1;
    QString message;
    line->SetLiquidInterpolation(message);
    if (note)
        *note = message;
    return 3;
}

TObemResult ChangeObem(ISmetaBasePosition *line, const QString &text)
{
    TObemResult result;
    if (!line || !line->CanEditObem() || text == line->GetObem())
        return result;
    const QString old = line->GetObem();
    line->SetObem(text);
    double value = 0;
    if (!ConvertFloatStr2(text, value)) {
        line->SetObem(old);
        result.Change = ocBadNumber;
        return result;
    }
    result.Change = ocChanged;
    result.After = AfterSetObem(line, &result.Note);
    return result;
}

QString ObemErrorText() { return Tr(QStringLiteral("Ошибка при вводе значения основного показателя!")); }
