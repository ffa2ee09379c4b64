#pragma once
// Workstation-wide window and layout defaults that do not belong to the
// logged-in user: the price collection last chosen for each estimate
// family, the rectangles, panel sizes and maximised flags of the normative
// base window, the project manager and the project window, the login's
// show-password flag, the report window's default export format and the
// options of the normative-base search dialog. They live in "defaults.ini"
// in the user's configuration folder (Windows-1251, as older installations
// wrote it); every value is written to the file the moment it is set, so
// the file always holds the latest state. A write that fails is logged.

#include <QString>

#include <cstdint>
#include <functional>

class TIniFile;

// A window rectangle as the file keeps it: the four edges.
struct TParamRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 640;
    int32_t Bottom = 480;
    bool operator==(const TParamRect &) const = default;
};

// The choices of the normative-base search dialog (section
// [SearchInDBOption]): the items of its two radio groups, the name of the
// chosen scope check box and the whole-word switch.
struct TfmSearchInDBOption {
    int32_t rg_searchItemIndex = 1;
    int32_t rg_textItemIndex = 1;
    QString chbox_CurSbornikItemIndex = QStringLiteral("chbox_allbase");
    bool chbox_wordItemIndex = false;
    bool operator==(const TfmSearchInDBOption &) const = default;
};

// The file of the defaults.
inline const QString ParamsDefFileName = QStringLiteral("defaults.ini");
// The environment variable that names another folder for that file.
inline constexpr const char *ParamsDefFolderVariable = "BORVINA_DEFAULTS_DIR";

class TParamsDef {
public:
    // Reads the values from the file (a missing file reads as empty and
    // gives the defaults); CurSmeta starts at -1.
    explicit TParamsDef(const QString &fileName);
    TParamsDef(const TParamsDef &) = delete;
    TParamsDef &operator=(const TParamsDef &) = delete;

    const QString &IniFileName() const { return FIniFileName; }

    // The collection offered for the current estimate: the inspection one in
    // family 3, the survey one for kinds 1 and 2 of family 0, else the
    // common one (so also when no project window is open).
    QString CurSbornik() const;
    // Remembers a well-formed basis code as the collection of the current
    // estimate's family (an ill-formed one is ignored); with no estimate (or
    // an unknown one) by the code's own collection family.
    void SetCurSbornik(const QString &code);
    const QString &CurSbornikIzisk() const { return FCurSbornikIzisk; }
    void SetCurSbornikIzisk(const QString &code);
    const QString &CurSbornikObserve() const { return FCurSbornikObserve; }
    // The code of the estimate the user works on: tens the family (3
    // inspection), units the kind in family 0 (0 design, 1 and 2 survey);
    // -1 without a project window. Memory only.
    int CurSmeta() const { return FCurSmeta; }
    void SetCurSmeta(int code) { FCurSmeta = code; }

    int32_t NormBaseLeft() const { return FNormBaseLeft; }
    void SetNormBaseLeft(int32_t value);
    int32_t NormBaseBottom() const { return FNormBaseBottom; }
    void SetNormBaseBottom(int32_t value);
    const TParamRect &NormBasePos() const { return FNormBasePos; }
    void SetNormBasePos(const TParamRect &value);
    bool NormBaseMaximaize() const { return FNormBaseMaximaize; }
    void SetNormBaseMaximaize(bool value);

    const TParamRect &ProjectPos() const { return FProjectPos; }
    void SetProjectPos(const TParamRect &value);
    int32_t ProjectProjBottom() const { return FProjectProjBottom; }
    void SetProjectProjBottom(int32_t value);
    int32_t ProjectSmtBottom() const { return FProjectSmtBottom; }
    void SetProjectSmtBottom(int32_t value);
    bool ProjectMaximaize() const { return FProjectMaximaize; }
    void SetProjectMaximaize(bool value);

    const TParamRect &ManagerProjPos() const { return FManagerProjPos; }
    int32_t ManagerProjLeft() const { return FManagerProjLeft; }
    bool ManagerProjMaximaize() const { return FManagerProjMaximaize; }
    bool PasswordShow() const { return FPasswordShow; }

    const QString &DefaultReportExport() const { return FDefaultReportExport; }
    // Written only when the text differs from the current one.
    void SetDefaultReportExport(const QString &value);

    // Read from the file at each call.
    TfmSearchInDBOption fmSearchInDBOption() const;
    void SetfmSearchInDBOption(const TfmSearchInDBOption &value);

    // One value (or the four edges key_Left, key_Top, key_Right, key_Bottom)
    // into the file at once; false when the file could not be written (the
    // callers go on without a word).
    bool SaveStrtoIni(const QString &section, const QString &key, const QString &value);
    bool SaveIntToIni(const QString &section, const QString &key, int32_t value);
    bool SaveBoolToIni(const QString &section, const QString &key, bool value);
    bool SaveRectToIni(const QString &section, const QString &key, const TParamRect &value);
    // The four edges with the defaults 0, 0, 640 and 480.
    TParamRect LoadRectToIni(const QString &section, const QString &key) const;

private:
    // One change of the file: read it anew, change, write it whole; false
    // when a value cannot be written or the file cannot be.
    bool Change(const std::function<void(TIniFile &)> &change);

    QString FCurSbornik = QStringLiteral("00П1");
    bool FPasswordShow = false;
    int32_t FNormBaseLeft = 0;
    int32_t FNormBaseBottom = 0;
    TParamRect FNormBasePos;
    bool FNormBaseMaximaize = false;
    int32_t FManagerProjLeft = 0;
    TParamRect FManagerProjPos;
    bool FManagerProjMaximaize = false;
    int32_t FProjectSmtBottom = 0;
    int32_t FProjectProjBottom = 0;
    TParamRect FProjectPos;
    bool FProjectMaximaize = false;
    QString FCurSbornikIzisk = QStringLiteral("00И1");
    QString FCurSbornikObserve = QStringLiteral("0ПБ1");
    int FCurSmeta = -1;
    QString FDefaultReportExport = QStringLiteral("RTF");
    QString FIniFileName;
};

// The folder of "defaults.ini": "borvina" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config).
QString ParamsDefFolder();
// The process-wide defaults (ParamDef) on "defaults.ini" in the folder named
// by BORVINA_DEFAULTS_DIR, else in ParamsDefFolder(); made at their first
// use.
TParamsDef &ParamDef();
