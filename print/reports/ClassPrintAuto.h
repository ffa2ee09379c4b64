#pragma once
// The report model of the cost calculation for a road-safety audit: the
// contract reference, the design cost the audit is based on, the boundary
// values around it, the interpolated percentage and the audit cost with
// its limit note, as captions and one calculation text; the additional
// costs and calculation lines are the data provider's.

#include "UClassPrintFR.h"

class TSmetaDocumentAuto;

class TClassPrintAuto : public TClassPrintFR {
public:
    TClassPrintAuto(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 12, bool dogCena = false,
                    TReportHost *host = nullptr);

    const TPublishedTable &Published() const override;

    QString GetFormaLong() override { return QStringLiteral("Аудит"); }
    QString GetFormaShort() override { return QStringLiteral("Аудит"); }
    QString GetDopZatratName() override;
    QString GetRaschRashet() override;
    QString GetItogoStr() override { return Lang2("Итого по расчету", "Разом за розрахунком"); }
    QString GetVarSmetaShifr() override;
    QString GetNameProjectWork() override;
    QString GetProjectNameTitle() override;
    QString GetNamePodryad() override;
    QString GetTHeadRasNameStr() override { return Lang2("Наименование", "Найменування"); }
    QString GetTHeadRashetStr() override { return Lang2("Расчет стоимости", "Розрахунок вартості"); }
    QString GetTHeadCostStr() override;
    QString GetTHeadNppStr() override { return QStringLiteral("№   п/п"); }
    QString GetRaschetCost() override;
    QString GetCostName() override;
    QString GetKoefStr() override { return Lang2("Коэффициенты ", "Коефіцієнти "); }
    QString GetKoefListName() override;
    QString GetKoefRashetName() override;
    QString GetSummAllName1() override;

    QString GetDogStr() { return Lang2("Согласно заключенному Договору: ", "Відповідно до укладеного Договору: "); }
    QString GetDogNum();
    QString GetFromStr() { return Lang2(" от ", " від "); }
    QString GetDogDate();
    QString GetCostOborydStr();
    QString GetCostSMRStr()
    {
        return Lang2("Стоимость проектных работ, грн. (ВП) = ", "Вартість проєктних робіт, грн. (ВП) = ");
    }
    QString GetCostSmetaStr();
    QString GetBoundarySMRStr();
    QString GetBoundaryExpertizaStr();
    QString GetSmetaRashetStr() { return Lang2("Расчет показателя:", "Розрахунок показника:"); }
    QString GetSummaBezKoeff();
    QString GetIndexAllSum();
    QString GetPrim();

protected:
    static const TPublishedTable &ClassPrintAutoTable();

private:
    TSmetaDocumentAuto *Audit() const;
    int ProjectType() const;
};

// The model of the estimate, not bound to a report window.
std::unique_ptr<TClassPrintAuto> CreateClassPrintAuto(TSmetaDocument *smeta);
