/*
 * Generates a normative base in memory from the requested counts, with no random input, so equal
 * sizes give equal codes, names and values. One pass over the books makes the tables and rates,
 * then a correction and a technical part for the same book; a second pass makes coefficient
 * folders with their contents. Two countdowns, one of rates and one of coefficients, run across
 * the nested loops and stop them at the requested totals. Each finished record is moved into the
 * returned base, which owns it.
 */
#include "UNormBaseSynthetic.h"

#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UNormBaseText.h"

#include <QUuid>

namespace {

const QUuid SyntheticNamespace(QStringLiteral("{5b0f1d8e-7c2a-4e51-9a36-0d4c8b7e2f10}"));

// A version 5 UUID is a hash of the namespace and the name, so the same name always gives the same
// code. Changing the namespace or the name patterns changes every coefficient and folder code.
QString Guid(const QString &name)
{
    return QUuid::createUuidV5(SyntheticNamespace, name).toString(QUuid::WithoutBraces).toUpper();
}

constexpr int WorkKindCount = 6;

} // namespace

TNormBase MakeSyntheticNormBase(const TSyntheticSize &size)
{
    TNormBase base;
    base.Families = {{1, {QStringLiteral("Проектные работы (синтетическая база)"),
                          QStringLiteral("Проектні роботи (синтетична база)")}},
                     {3, {QStringLiteral("Изыскательские работы (синтетическая база)"),
                          QStringLiteral("Вишукувальні роботи (синтетична база)")}}};
    for (int id = 1; id <= WorkKindCount; ++id)
        base.WorkKinds.push_back({id, {QStringLiteral("Вид работ %1").arg(id), QStringLiteral("Вид робіт %1").arg(id)}});

    const int books = std::max(1, size.Books);
    const int tables = std::max(1, size.TablesPerBook);
    // Rounded up so that the tables can hold all the rates. With 1000 rates, 3 books and 10 tables
    // each, this is 1029 / 30 = 34: 29 tables are filled with 986 rates and the last gets 14. With
    // few rates, later tables stay empty.
    const int perTable = std::max(1, (size.Rates + books * tables - 1) / (books * tables));
    int left = size.Rates;
    for (int b = 0; b < books; ++b) {
        // Even indexes make design books and odd ones survey books, in pairs that share a number:
        // 0 is П101, 1 is И101, 2 is П102. The TpBook values 1 and 3 set below must match the two
        // families above.
        const bool survey = b % 2 == 1;
        // Book numbers from 101 keep clear of the books that the rate lines
        // treat in their own way.
        const QString book = (survey ? QStringLiteral("И") : QStringLiteral("П")) + QString::number(101 + b / 2);
        TNbBook nb;
        // The book code is cut from a full code, so it has the same form as the book part of the
        // table codes made below.
        nb.Code = TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(book + QStringLiteral("-1")));
        nb.TpBook = survey ? 3 : 1;
        nb.Name = {QStringLiteral("Синтетический сборник %1").arg(book), QStringLiteral("Синтетичний збірник %1").arg(book)};
        for (int t = 1; t <= tables; ++t) {
            const QString table = QStringLiteral("%1-%2").arg(book).arg(t);
            nb.Tables.push_back({TObosnovVEZ::MakeFullObosnov(table), 0,
                                 {QStringLiteral("Таблица %1").arg(table), QStringLiteral("Таблиця %1").arg(table)}, 0});
            // The countdown continues from table to table and book to book; with zero rates
            // requested no record is made, although perTable is at least 1.
            for (int r = 1; r <= perTable && left > 0; ++r, --left) {
                auto rec = std::make_unique<TIBRascenkaUa>();
                rec->ClearRasc();
                const QString code = QStringLiteral("%1-%2").arg(table).arg(r);
                rec->setObosnov(code);
                rec->tpBook = nb.TpBook;
                rec->SetName(0, QStringLiteral("Синтетическая расценка %1, объект категории %2").arg(code).arg(r % 5 + 1));
                rec->SetName(1, QStringLiteral("Синтетична розцінка %1, об'єкт категорії %2").arg(code).arg(r % 5 + 1));
                rec->Size[0] = QStringLiteral("1 объект");
                rec->Size[1] = QStringLiteral("1 об'єкт");
                // The values vary with the rate's number in its table: rate 12 gets A = 1300, B =
                // 2.5 and the range 10 to 100, as 12 is divisible by 3.
                rec->A = 100.0 * (r % 37 + 1);
                rec->B = 2.5 * (r % 11);
                rec->MinO = r % 3 == 0 ? 10 : 0;
                rec->MaxO = r % 3 == 0 ? 100 : -1;
                rec->VidZatrat = survey ? vzIzisk : vzProj;
                rec->Sostav[0] = QStringLiteral("Состав работ синтетической расценки %1").arg(code);
                rec->Sostav[1] = QStringLiteral("Склад робіт синтетичної розцінки %1").arg(code);
                if (!survey)
                    for (int id = 1; id <= 3; ++id) {
                        auto item = std::make_unique<TProcentRasc>();
                        // Three consecutive ids, wrapping within 1 to WorkKindCount, so no kind
                        // repeats in a rate and each exists in WorkKinds. Rate 4 gets 6, 1 and 2.
                        item->ID = (r + id) % WorkKindCount + 1;
                        // The shares 50, 25 and 25 add up to 100 in each of the three slots.
                        for (int slot = 0; slot < 3; ++slot)
                            item->FValue[slot] = id == 1 ? 50 : 25;
                        rec->Proc->Add(std::move(item));
                    }
                nb.Rates.push_back({std::move(rec), 0});
            }
        }
        // A correction per book and a technical part of its general
        // instructions.
        auto p = std::make_unique<TPopravka>();
        p->Code = TObosnovVEZ::MakeFullObosnov(book + QStringLiteral("-1-0-1"));
        p->Name[0] = QStringLiteral("Синтетическая поправка к сборнику %1").arg(book);
        p->Name[1] = QStringLiteral("Синтетична поправка до збірника %1").arg(book);
        p->PrnName[0] = p->PrnName[1] = QStringLiteral("п. 1 %1").arg(book);
        p->FValue = p->FDefVal = 1.1;
        p->Formula = QStringLiteral("1.1");
        QStringList low, high;
        // The book code must yield at least one range, because the first entry of both lists is
        // used for the correction and again for the technical part.
        ReadObosnovDiap(book, low, high);
        base.Corrections.push_back({std::move(p), {{low[0], high[0]}}});
        base.TechParts.push_back({b + 1, 10,
                                  QStringLiteral("<html><body><h1>%1</h1><p>Общие указания синтетического сборника.</p>"
                                                 "</body></html>")
                                      .arg(book),
                                  {{low[0], high[0]}}});
        base.Books.push_back(std::move(nb));
    }

    // Coefficients: user folders of 20 coefficients each.
    const int folders = (size.Koeffs + 19) / 20;
    int koeffs = size.Koeffs;
    for (int f = 0; f < folders; ++f) {
        auto folder = std::make_unique<TKoefficent>();
        folder->Code = Guid(QStringLiteral("folder %1").arg(f));
        folder->BaseKind = 1;
        folder->CodeParent = KoeffRootOfKind(1);
        folder->Name[0] = QStringLiteral("Синтетическая папка %1").arg(f + 1);
        folder->Name[1] = QStringLiteral("Синтетична тека %1").arg(f + 1);
        folder->Num = f;
        folder->DocVer = 1;
        // Copied before the move below, after which the folder pointer is null; the folder goes
        // into the list ahead of its coefficients.
        const QString parent = folder->Code;
        base.Koeffs.push_back(std::move(folder));
        for (int i = 0; i < 20 && koeffs > 0; ++i, --koeffs) {
            auto k = std::make_unique<TKoefficent>();
            k->Code = Guid(QStringLiteral("coefficient %1 %2").arg(f).arg(i));
            k->CodeParent = parent;
            k->Name[0] = QStringLiteral("Синтетический коэффициент %1.%2").arg(f + 1).arg(i + 1);
            k->Name[1] = QStringLiteral("Синтетичний коефіцієнт %1.%2").arg(f + 1).arg(i + 1);
            k->PrnName[0] = k->Name[0];
            k->PrnName[1] = k->Name[1];
            // Values run from 1.01 to 1.2 and start again in each folder; the formula text is made
            // from the same number, so the two agree.
            k->FValue = k->FDefVal = 1.0 + (i + 1) / 100.0;
            k->Formula = k->FormulaInit = QString::number(k->FValue);
            k->Num = i;
            k->DocVer = 1;
            base.Koeffs.push_back(std::move(k));
        }
    }
    return base;
}
