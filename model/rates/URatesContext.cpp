/*
 * Keeps the single rates context behind a file-local pointer and gives checked access to its
 * element-name table. A reference obtained from RatesContext() must not be kept across
 * ResetRatesContext(), which destroys the object together with its tables and replaced functions.
 */
#include "URatesContext.h"

#include "UClassCollRascenkaParent.h"
#include "UClassLogFile.h"
#include "Util.h"

namespace {
std::unique_ptr<TRatesContext> gContext;
} // namespace

TRatesContext::TRatesContext()
    : NewId([] { return GetNewId(); }), Now([] { return QDateTime::currentDateTime(); }),
      CreateLine(CreateRascenkaBuiltIn)
{
}

TRatesContext &RatesContext()
{
    if (!gContext)
        gContext = std::make_unique<TRatesContext>();
    return *gContext;
}

void ResetRatesContext() { gContext.reset(); }

namespace {
bool ConstElName1InRange(int lang, int id)
{
    // With a table size of 1002, id 1001 is the last one accepted; 1002 is logged and refused.
    if ((lang == 0 || lang == 1) && id >= 0 && id < ConstElList1Size)
        return true;
    LogFile->Write(QStringLiteral("Элемент конструктива %1 (язык %2) вне таблицы наименований").arg(id).arg(lang));
    return false;
}
} // namespace

QString GetConstElName1(int lang, int id)
{
    return ConstElName1InRange(lang, id) ? RatesContext().ConstElList1[size_t(lang)][size_t(id)] : QString();
}

bool SetConstElName1(int lang, int id, const QString &name)
{
    if (!ConstElName1InRange(lang, id))
        return false;
    RatesContext().ConstElList1[size_t(lang)][size_t(id)] = name;
    return true;
}
