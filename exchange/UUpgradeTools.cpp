#include "UUpgradeTools.h"

#include "IBSQL.h"
#include "UClassLogFile.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UIBRascenkaDB.h"
#include "UClassKoefficent.h"
#include "UKoeffBase.h"
#include "Util.h"
#include "URatesContext.h"
#include "UServiceFunction.h"
#include "UXlsxReader.h"
#include "Win1251.h"

#include <QSaveFile>

#include <functional>
#include <memory>
#include <vector>

namespace {

QString ToolText(const char *text) { return Tr(QString::fromUtf8(text)); }

std::unique_ptr<TIBRascenkaParent> ToolRate(TIBSQL &q)
{
    return LoadIBRasc(q.FieldByName(QStringLiteral("CT")).AsInteger(), 0, QString(),
                      q.FieldByName(QStringLiteral("RS")).AsBytes(),
                      q.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed(), -1);
}

void ToolWriteLines(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ToWin1251Lossy(line) + "\r\n";
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EUpgradeTool(ToolText("Ошибка при записи файла: ") + fileName);
}

} // namespace

void UpdateRasc(TIBRascenkaParent &rate, const QString &oldCode, TIBSQL &query)
{
    const QByteArray rs = IBRascToBlob(rate);
    query.Close();
    query.SetSQL(QStringLiteral("update RASC set OBOSNOV = :NEW, RS = :RS, SEARCHNAME = :S, SEARCHNAMEUA = :SUA "
                                "where OBOSNOV = :OLD"));
    query.ParamByName(QStringLiteral("NEW")).SetString(rate.FObosnov);
    query.ParamByName(QStringLiteral("RS")).SetBytes(rs);
    query.ParamByName(QStringLiteral("S")).SetString(GetSearchName(rate.GetName(0)));
    query.ParamByName(QStringLiteral("SUA")).SetString(GetSearchName(rate.GetName(1)));
    query.ParamByName(QStringLiteral("OLD")).SetString(oldCode);
    query.ExecQuery();
    query.Close();
    query.Transaction().CommitRetaining();
}

int ToolGeodesyRates(TIBSQL &sq, TIBSQL &sq1)
{
    sq.Close();
    sq.SetSQL(QStringLiteral("select OBOSNOV, CT, RS from RASC where upper(OBOSNOV) containing '0ТК' order by OBOSNOV"));
    sq.ExecQuery();
    int n = 0;
    QString code;
    try {
        for (; !sq.Eof(); sq.Next()) {
            code = sq.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
            std::unique_ptr<TIBRascenkaParent> rate = ToolRate(sq);
            if (auto *r = dynamic_cast<TIBRascenka *>(rate.get())) {
                if (r->IziskType == tpIzskPolev)
                    r->VidZatrat = vzEngGeo;
                else if (r->IziskType == tpIzskKamer)
                    r->VidZatrat = vzEngGeoKamer;
            }
            rate->VidIzisk = viEngGeodez;
            UpdateRasc(*rate, code, sq1);
            ++n;
        }
    } catch (const EUpgradeTool &) {
        throw;
    } catch (const std::exception &e) {
        sq.Close();
        throw EUpgradeTool(code + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
    sq.Close();
    return n;
}

int ToolP72(const QString &workbook, TIBSQL &sq, TIBSQL &sq1)
{
    std::vector<TXlsxSheet> sheets;
    try {
        sheets = ReadXlsxWorkbook(workbook);
    } catch (const EXlsxRead &e) {
        throw EUpgradeTool(QString::fromUtf8(e.what()));
    }
    if (sheets.size() < 2)
        throw EUpgradeTool(ToolText("В книге нет второго листа: ") + workbook);
    const TXlsxSheet &sheet = sheets[1];
    int rows = 0;
    for (int i = 0; i < int(sheet.Rows.size()); ++i) {
        const QString shortCode = sheet.Cell(i, 0).trimmed();
        if (shortCode.isEmpty())
            continue;
        const QString full = TObosnovVEZ::MakeFullObosnov(shortCode);
        QString found;
        try {
            const QStringList lines = sheet.Cell(i, 1).split(u'\n');
            QString unit = lines.value(2).trimmed();
            unit.remove(u'(').remove(u')');
            sq.Close();
            sq.SetSQL(QStringLiteral("select OBOSNOV, CT, RS from RASC where OBOSNOV = :O"));
            sq.ParamByName(QStringLiteral("O")).SetString(full);
            sq.ExecQuery();
            if (sq.Eof())
                throw std::runtime_error("no such rate");
            found = sq.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
            std::unique_ptr<TIBRascenkaParent> rate = ToolRate(sq);
            sq.Close();
            rate->SetName(0, lines.value(0).trimmed());
            rate->Size[0] = unit.trimmed();
            UpdateRasc(*rate, found, sq1);
            ++rows;
        } catch (const std::exception &e) {
            sq.Close();
            throw EUpgradeTool(QStringLiteral("Obosnov= ") + shortCode + QLatin1Char('\n') + QStringLiteral("r.Obosnov= ") +
                               found + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        }
    }
    return rows;
}

int ToolCorrectionNames(TIBSQL &sq, const QString &csvFile)
{
    sq.Close();
    sq.SetSQL(QStringLiteral("select CODE, PR from POPR where CODE containing '00И1' order by CODE"));
    sq.ExecQuery();
    QStringList lines;
    QString code;
    try {
        for (; !sq.Eof(); sq.Next()) {
            code = sq.FieldByName(QStringLiteral("CODE")).AsString().trimmed();
            TPopravka p;
            p.Code = code;
            TMemoryStream pr(sq.FieldByName(QStringLiteral("PR")).AsBytes());
            p.LoadFromStreamBase(pr);
            QString name = p.get_NameI(0);
            name.remove(u'\r').replace(u'\n', u' ');
            lines << TObosnovVEZ::MakeShortObosnov(code) + u'@' + name + u'@' + p.get_NamePrnI(0) + u'@';
        }
    } catch (const std::exception &e) {
        sq.Close();
        throw EUpgradeTool(code + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
    sq.Close();
    ToolWriteLines(csvFile, lines);
    return int(lines.size());
}

int ToolSurveyRateNames(TIBSQL &sq, const QString &csvFile)
{
    sq.Close();
    sq.SetSQL(QStringLiteral("select OBOSNOV, CT, RS from RASC where OBOSNOV starting with 'СОУ1' order by OBOSNOV"));
    sq.ExecQuery();
    QStringList lines;
    QString code;
    try {
        for (; !sq.Eof(); sq.Next()) {
            code = sq.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
            std::unique_ptr<TIBRascenkaParent> rate = ToolRate(sq);
            lines << TObosnovVEZ::MakeShortObosnov(code) + u'@' + rate->GetName(0) + u'@' + rate->GetName(1);
        }
    } catch (const std::exception &e) {
        sq.Close();
        // What was read so far is written all the same.
        ToolWriteLines(csvFile, lines);
        throw EUpgradeTool(code + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
    sq.Close();
    ToolWriteLines(csvFile, lines);
    return int(lines.size());
}

namespace {

// Every rate the select names, changed and written back with its record;
// the number written. EUpgradeTool names the rate it failed on.
int ToolEachRate(TIBSQL &sq, TIBSQL &sq1, const QString &select, const std::function<bool(TIBRascenkaParent &)> &change)
{
    sq.Close();
    sq.SetSQL(select);
    sq.ExecQuery();
    std::vector<std::unique_ptr<TIBRascenkaParent>> rates;
    QString code;
    try {
        for (; !sq.Eof(); sq.Next()) {
            code = sq.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed();
            rates.push_back(ToolRate(sq));
        }
        sq.Close();
        int n = 0;
        for (auto &rate : rates) {
            code = rate->FObosnov;
            if (!change(*rate))
                continue;
            const QString error = SaveRascenka(sq1, *rate, false);
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());
            ++n;
        }
        return n;
    } catch (const std::exception &e) {
        sq.Close();
        throw EUpgradeTool(code + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
}

} // namespace

int WriteConstElements(TIBSQL &sq)
{
    const auto &names = RatesContext().ConstElList1;
    int n = 0;
    for (int id = 0; id < ConstElList1Size; ++id) {
        const QString ru = names[0][size_t(id)];
        const QString ua = names[1][size_t(id)];
        if (ru.isEmpty() && ua.isEmpty())
            continue;
        try {
            sq.Close();
            sq.SetSQL(QStringLiteral("update or insert into CONSTELEM (ID, NAME_RU, NAME_UA) values (:ID, :RU, :UA) "
                                     "matching (ID)"));
            sq.ParamByName(QStringLiteral("ID")).SetInteger(id);
            sq.ParamByName(QStringLiteral("RU")).SetString(ru);
            sq.ParamByName(QStringLiteral("UA")).SetString(ua);
            sq.ExecQuery();
            sq.Close();
            sq.Transaction().CommitRetaining();
        } catch (const std::exception &e) {
            sq.Close();
            throw EUpgradeTool(QString::number(id) + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        }
        ++n;
    }
    return n;
}

int ToolSouConstElements(TIBSQL &sq, TIBSQL &sq1)
{
    for (auto &language : RatesContext().ConstElList1)
        for (QString &name : language)
            name.clear();
    const int n = ToolEachRate(sq, sq1,
                               QStringLiteral("select OBOSNOV, CT, RS from RASC where OBOSNOV containing 'СОУ' order by OBOSNOV"),
                               [](TIBRascenkaParent &rate) {
                                   auto *r = dynamic_cast<TIBRascenka *>(&rate);
                                   if (!r)
                                       return false;
                                   r->CollProcInProjPart();
                                   return true;
                               });
    WriteConstElements(sq1);
    return n;
}

void ToolClearConstRate(TIBSQL &sq, TIBSQL &sq1)
{
    ToolEachRate(sq, sq1, QStringLiteral("select OBOSNOV, CT, RS from RASC where OBOSNOV = '00П10036001500000000'"),
                 [](TIBRascenkaParent &rate) {
                     if (rate.CollProc)
                         rate.CollProc->Clear();
                     return true;
                 });
    WriteConstElements(sq1);
}

int ToolP49Table13(TIBSQL &sq, TIBSQL &sq1)
{
    return ToolEachRate(sq, sq1,
                        QStringLiteral("select OBOSNOV, CT, RS from RASC where OBOSNOV starting with '0П490013' order by OBOSNOV"),
                        [](TIBRascenkaParent &rate) {
                            if (!rate.CollProc || rate.CollProc->Count() < 2)
                                return false;
                            rate.CollProc->GetItem(1)->Name = QStringLiteral("установка высоковольтных двигателей");
                            return true;
                        });
}

int ToolCopyIndexKoeff(TIBSQL &sq, TIBSQL &sq1)
{
    const QString set = QStringLiteral("D35A909F-6DE9-437C-96B3-1C797A6C7054");
    const QString newSet = QStringLiteral("51025726-8DB2-46DA-9A59-97386653DA1D");
    // The set and three of its groups take fixed new codes.
    const QList<QPair<QString, QString>> fixed = {
        {set, newSet},
        {QStringLiteral("721EDF3E-CD5C-4E11-9C2F-81E2C3BA29D0"), QStringLiteral("F82A50B4-45F3-46C8-A216-6C82A5E1A178")},
        {QStringLiteral("3F3A1562-12E7-4B04-BA76-A8A52B8E94EB"), QStringLiteral("37C77E69-A24E-4A61-9E85-8089766BC8BB")},
        {QStringLiteral("2CF10960-ECE1-4585-BB62-83696726A71C"), QStringLiteral("86707E0D-E829-4571-A8B2-A6A3D8E97771")},
    };
    const auto mapped = [&](const QString &code) -> QString {
        for (const auto &f : fixed)
            if (f.first == code)
                return f.second;
        return QString();
    };
    sq.Close();
    sq.SetSQL(QStringLiteral("select CODE, KIND, INFO, CODEPAR, LISTSB, NUM, OBOSNOV, STATE from KOEFF where CODE = :S "
                             "or CODEPAR in (:S, :G1, :G2, :G3, '9D189BDB-106E-4912-8D0E-B0F29A1FBA8D')"));
    sq.ParamByName(QStringLiteral("S")).SetString(set);
    sq.ParamByName(QStringLiteral("G1")).SetString(fixed[1].first);
    sq.ParamByName(QStringLiteral("G2")).SetString(fixed[2].first);
    sq.ParamByName(QStringLiteral("G3")).SetString(fixed[3].first);
    sq.ExecQuery();
    struct TRow {
        std::unique_ptr<TKoefficent> Koef;
        QString Obosnov;
        int State;
    };
    std::vector<TRow> rows;
    for (; !sq.Eof(); sq.Next()) {
        try {
            rows.push_back({CreateKoeffFromBase(sq), sq.FieldByName(QStringLiteral("OBOSNOV")).AsString().trimmed(),
                            sq.FieldByName(QStringLiteral("STATE")).AsInteger()});
        } catch (const std::exception &e) {
            LogFile->Write(QStringLiteral("Index coefficient not copied: ") + QString::fromUtf8(e.what()));
        }
    }
    sq.Close();
    int n = 0;
    for (TRow &row : rows) {
        TKoefficent &k = *row.Koef;
        const QString oldCode = k.Code.trimmed();
        const QString oldParent = k.CodeParent.trimmed();
        const QString code = mapped(oldCode);
        k.Code = code.isEmpty() ? GetNewId() : code;
        const QString parent = mapped(oldParent);
        k.CodeParent = parent.isEmpty() ? oldParent : parent;
        try {
            TMemoryStream info;
            k.SaveToStream(info);
            sq1.Close();
            sq1.SetSQL(QStringLiteral("insert into KOEFF (CODE, CODEPAR, OBOSNOV, KIND, STATE, INFO, LISTSB, NUM) "
                                      "values (:CODE, :CODEPAR, :OBOSNOV, :KIND, :STATE, :INFO, :LISTSB, :NUM)"));
            sq1.ParamByName(QStringLiteral("CODE")).SetString(k.Code);
            sq1.ParamByName(QStringLiteral("CODEPAR")).SetString(k.CodeParent);
            sq1.ParamByName(QStringLiteral("OBOSNOV")).SetString(row.Obosnov);
            sq1.ParamByName(QStringLiteral("KIND")).SetInteger(k.BaseKind);
            sq1.ParamByName(QStringLiteral("STATE")).SetInteger(row.State);
            sq1.ParamByName(QStringLiteral("INFO")).SetBytes(info.Bytes());
            sq1.ParamByName(QStringLiteral("LISTSB")).SetString(k.ListSb);
            sq1.ParamByName(QStringLiteral("NUM")).SetInteger(k.Num);
            sq1.ExecQuery();
            sq1.Close();
            sq1.Transaction().CommitRetaining();
            ++n;
        } catch (const std::exception &e) {
            sq1.Close();
            LogFile->Write(QStringLiteral("Index coefficient ") + oldCode + QStringLiteral(" not copied: ") +
                           QString::fromUtf8(e.what()));
        }
    }
    return n;
}
