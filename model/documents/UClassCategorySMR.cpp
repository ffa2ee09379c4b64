/*
 * Keeps a complexity category, words it as a consequence class or as a printed norm reference, and
 * stores it as a tagged stream. TypeRascheta steers this: SetCategory folds values by it, and
 * get_Category and PrintPrim consult it for their text. It has to be set before SetCategory is
 * called, since a later change leaves FCategory as it was.
 */
#include "UClassCategorySMR.h"

#include "UClassTypeAndConst.h"
#include "UtilSaveStream.h"

TCategorySMR::TCategorySMR() { SetCategory(1); }

void TCategorySMR::SetCategory(int32_t value)
{
    // With TypeRascheta 1 a value of 3 is stored as 4, and 0 or 9 as 5; otherwise the value is
    // kept as given, without a range check.
    if (TypeRascheta == 1)
        value = value == 1 || value == 2 ? 2 : value == 3 || value == 4 ? 4 : 5;
    FCategory = value;
}

void TCategorySMR::GetCategorybyCC(int cc)
{
    // 2, 4 and 5 pass through SetCategory unchanged, so the result does not depend on
    // TypeRascheta.
    switch (cc) {
    case 1: SetCategory(2); break;
    case 2: SetCategory(4); break;
    case 3: SetCategory(5); break;
    default: break;
    }
}

QString TCategorySMR::GetCC() const
{
    switch (FCategory) {
    case 1:
    case 2: return QStringLiteral("СС1");
    case 3:
    case 4: return QStringLiteral("СС2");
    case 5: return QStringLiteral("СС3");
    default: return QString();
    }
}

QString TCategorySMR::get_Category() const { return TypeRascheta == 1 ? GetCC() : QString::number(FCategory); }

QString TCategorySMR::PrintPrim(int projectType, int lang) const
{
    // The branches below take any lang but 0 as Ukrainian and use it as an index, so other
    // languages have to leave here.
    if (lang != 0 && lang != 1)
        return QString();
    const QString dstu = QStringLiteral("ДСТУ-Н Б В.1.2-16:2013");
    if (projectType >= 1 && projectType <= 3) {
        if (TypeRascheta != 1)
            return dstu;
        return dstu + (lang == 0 ? QStringLiteral(" с учетом письма Минрегиона №7/15-6135 от 09.06.2017")
                                 : QStringLiteral(" з урахуванням листа Мінрегіону №7/15-6135 від 09.06.2017"));
    }
    if (projectType == 4 || projectType == 5)
        return QStringLiteral("ДСТУ 8855:2019");
    const QString dbn = TypeSmetaNameArr[lang][0];
    switch (TableType) {
    // With Num "1.1" the Russian text ends in " прил.6 п.1.1"; the other cases do not print Num.
    case 0: return dbn + (lang == 0 ? QStringLiteral(" прил.6 п.") : QStringLiteral(" дод.6 п.")) + Num;
    case 1: return dbn + (lang == 0 ? QStringLiteral(" прил.7") : QStringLiteral(" дод.7"));
    case 2: return dstu + (lang == 0 ? QStringLiteral(" прил.А") : QStringLiteral(" дод.А"));
    default: return QString();
    }
}

void TCategorySMR::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(FCategory);
    StrToStream(p, Num);
    p.WriteInt32(TableType);
    w.Put(1);
    w.PutInt32(2, TypeRascheta);
    w.End();
}

void TCategorySMR::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1:
            // Assigned directly, not through SetCategory: TypeRascheta comes later, in tag 2, so
            // folding here would go by the value held before loading.
            FCategory = p.ReadInt32();
            StrFromStream(p, Num);
            TableType = p.ReadInt32();
            break;
        case 2: TypeRascheta = p.ReadInt32(); break;
        default: break;
        }
    }
}
