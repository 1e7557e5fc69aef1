/*
 * Declares each key of the settings file once, as a constant Key holding its section, its name,
 * the default the program reads, an optional other default for the settings window, a note on the
 * text's format and who writes it. allKeys lists every key in the header's order. Readers pass the
 * file's loaded values to Key::read, which asks defaultFor for the fallback and hands it to
 * ProfileFile::Values::readString. Writers go through Key::write, and isIn tells apart a missing
 * key from one that merely holds its default.
 */
#include "data/config_keys.h"

#include "base/clock.h"
#include "base/program_identity.h"

#include <QDate>

namespace velkora::data::config {

namespace {
// Section names and shared texts are spelled once here, so every key of a section uses exactly the
// same text.
const QString kEmpresa = QStringLiteral("EMPRESA");
const QString kImpressoras = QStringLiteral("IMPRESSORAS");
// The program's fallback for the three address keys; the settings window shows "Não informado"
// instead, with a lower-case i.
const QString kNaoInformado = QStringLiteral("Não Informado");
const QString kSettingsWindow = QStringLiteral("settings window (Configurações Gerais)");
const QString kByHand = QStringLiteral("by hand");
} // namespace

// The program and the settings window get different defaults here: a missing NOME reads as the web
// address in the program, but as "VELKORA " in the settings window.
const Key kCompanyName{kEmpresa,
                       QStringLiteral("NOME"),
                       QStringLiteral("WWW.VELKORA.COM.BR"),
                       QStringLiteral("VELKORA "),
                       QStringLiteral("text"),
                       kSettingsWindow};
const Key kCompanyAddress{kEmpresa,
                          QStringLiteral("ENDERECO"),
                          kNaoInformado,
                          QStringLiteral("Não informado"),
                          QStringLiteral("text"),
                          kSettingsWindow};
const Key kCompanyDistrict{kEmpresa,
                           QStringLiteral("BAIRRO"),
                           kNaoInformado,
                           QStringLiteral("Não informado"),
                           QStringLiteral("text"),
                           kSettingsWindow};
const Key kCompanyCity{kEmpresa,
                       QStringLiteral("CIDADE"),
                       kNaoInformado,
                       QStringLiteral("Não informado"),
                       QStringLiteral("text"),
                       kSettingsWindow};
// The settings-window default is a null QString, so defaultFor falls through and both readers get
// "(00)0000-0000".
const Key kCompanyPhone{kEmpresa,  QStringLiteral("TELEFONE"), QStringLiteral("(00)0000-0000"),
                        QString(), QStringLiteral("text"),     kSettingsWindow};
const Key kPicture{kEmpresa,
                   QStringLiteral("IMAGEM"),
                   QStringLiteral("LOGO.PNG"),
                   QString(),
                   QStringLiteral("a picture file's path, relative to the working folder "
                                  "(ui::loadPicture)"),
                   kSettingsWindow};
// A missing COMISSAO reads as "10" in the program but as "1,00" in the settings window.
const Key kCommission{QStringLiteral("ENTREGAS"),
                      QStringLiteral("COMISSAO"),
                      QStringLiteral("10"),
                      QStringLiteral("1,00"),
                      QStringLiteral("a percentage with a decimal comma, 0 to 100 "
                                     "(SettingsValues::problem, the commission rule)"),
                      kSettingsWindow};
// The leading spaces are part of the default text and are kept as written.
const Key kMessage1{QStringLiteral("MENSAGEM"),
                    QStringLiteral("MSG1"),
                    QStringLiteral("    Agradecemos pela preferencia."),
                    QString(),
                    QStringLiteral("text, at most 50 characters"),
                    kSettingsWindow};
const Key kMessage2{QStringLiteral("MENSAGEM"),
                    QStringLiteral("MSG2"),
                    QStringLiteral("         Volte Sempre!"),
                    QStringLiteral("  Volte Sempre"),
                    QStringLiteral("text, at most 50 characters"),
                    kSettingsWindow};
const Key kCounterPrinter{kImpressoras,
                          QStringLiteral("BALCAO"),
                          QStringLiteral("LPT1"),
                          QString(),
                          QStringLiteral("a device name or file (printing::DeviceOutput)"),
                          kSettingsWindow};
const Key kKitchenPrinter{kImpressoras,
                          QStringLiteral("COZINHA"),
                          QStringLiteral("LPT2"),
                          QString(),
                          QStringLiteral("a device name or file (printing::DeviceOutput)"),
                          kSettingsWindow};
const Key kSpacing{kImpressoras,
                   QStringLiteral("ESPACAMENTO"),
                   QStringLiteral("5"),
                   QString(),
                   QStringLiteral("a whole number of lines, at most 100 "
                                  "(printing::spacingLines)"),
                   kSettingsWindow};
const Key kCodePage{kImpressoras,
                    QStringLiteral("CODIFICACAO"),
                    QStringLiteral("WINDOWS-1252"),
                    QString(),
                    QStringLiteral("a code page name: WINDOWS-1252, PC850, PC860 and their "
                                   "aliases (printing::codePageFromText)"),
                    kSettingsWindow};
// Both defaults are null, so a missing DDD reads as empty text, which the format note treats as an
// unknown area code.
const Key kDeliveryAreaCode{QStringLiteral("DELIVERY"),
                            QStringLiteral("DDD"),
                            QString(),
                            QString(),
                            QStringLiteral("the area code of telephone numbers typed or kept "
                                           "without one, two digits (\"85\", \"085\"); empty or "
                                           "anything else: unknown, so a local number matches "
                                           "any area (delivery::PhoneNumber::areaCodeOf)"),
                            kByHand};
// Its default is the day it is read (see defaultFor).
const Key kBusinessDate{QStringLiteral("MOVIMENTO"),
                        QStringLiteral("DATA"),
                        QString(),
                        QString(),
                        QStringLiteral("a date dd/mm/yyyy (session::BusinessDate, "
                                       "service::ServiceSettings::businessDate)"),
                        QStringLiteral("business-date window (Data do Sistema)")};
// The empty default is not PROPORCIONAL, so per its format note a missing PRECO prices a mixed
// pizza by its dearest flavour.
const Key kPizzaPrice{QStringLiteral("PIZZA"),
                      QStringLiteral("PRECO"),
                      QString(),
                      QString(),
                      QStringLiteral("how a mixed pizza is priced: PROPORCIONAL by each flavour's "
                                     "share, anything else the dearest flavour once "
                                     "(service::pizzaPriceRuleFromSetting)"),
                      kByHand};
// The default of 1400000 bytes lies inside the allowed range of 0 to 2147483647.
const Key kBackupVolumeSize{QStringLiteral("BACKUP"),
                            QStringLiteral("TAMANHO_VOLUME"),
                            QStringLiteral("1400000"),
                            QString(),
                            QStringLiteral("bytes per archive volume, 0 to 2147483647 "
                                           "(backup::BackupActions::volumeSize)"),
                            kByHand};
// The section shared by the five Pix keys.
const QString kPix = QStringLiteral("PIX");
// The empty default means no Pix unless a key is set; NOME and CIDADE below also default to empty
// and then fall back to the [EMPRESA] values, as their format notes say.
const Key kPixKey{
    kPix,
    QStringLiteral("CHAVE"),
    QString(),
    QString(),
    QStringLiteral("the shop's Pix key: CPF, CNPJ, +55 telephone, e-mail or random key; "
                   "empty: no Pix (pix::PixKey::parse)"),
    kSettingsWindow};
const Key kPixName{kPix,
                   QStringLiteral("NOME"),
                   QString(),
                   QString(),
                   QStringLiteral("the receiver's name, upper case without accents, at most 25 "
                                  "characters; empty: [EMPRESA] NOME (pix::receiverText)"),
                   kSettingsWindow};
const Key kPixCity{kPix,
                   QStringLiteral("CIDADE"),
                   QString(),
                   QString(),
                   QStringLiteral("the receiver's city, upper case without accents, at most 15 "
                                  "characters; empty: [EMPRESA] CIDADE (pix::receiverText)"),
                   kSettingsWindow};
// The default is SIM, so receipts carry the Pix code when CUPOM is missing and a key is set.
const Key kPixOnReceipts{
    kPix,
    QStringLiteral("CUPOM"),
    QStringLiteral("SIM"),
    QString(),
    QStringLiteral("SIM: receipts and bills carry the Pix code; anything else: "
                   "they do not (pix::PixSettings)"),
    kSettingsWindow};
const Key kPixPaper{kPix,
                    QStringLiteral("PAPEL"),
                    QStringLiteral("80"),
                    QString(),
                    QStringLiteral("the receipt paper's width in mm for the printed code: 58, "
                                   "anything else 80 (pix::PixSettings)"),
                    kSettingsWindow};

// The default is "NAO", so a file without [CAIXA] USAR reads as not in use.
const Key kDrawerInUse{QStringLiteral("CAIXA"),
                       QStringLiteral("USAR"),
                       QStringLiteral("NAO"),
                       QString(),
                       QStringLiteral("\"SIM\": the cash drawer's windows are in the Financeiro "
                                      "menu; anything else, or missing: not used (written "
                                      "\"SIM\" by the first start that creates the database)"),
                       QStringLiteral("the program's first start, then by hand")};
// The default "0,00" means any difference at all needs a reason.
const Key kDrawerDifferenceLimit{QStringLiteral("CAIXA"),
                                 QStringLiteral("LIMITE_DIFERENCA"),
                                 QStringLiteral("0,00"),
                                 QString(),
                                 QStringLiteral("money in the Brazilian form; a close whose "
                                                "counted amount differs from the expected by "
                                                "more than this, either way, needs a reason "
                                                "(not money: 0,00)"),
                                 kByHand};

// The comparison ignores case, so "SIM", "Sim" and "sim" all count as in use; any other text,
// including the default "NAO", does not.
bool drawerInUse(const ProfileFile::Values& ini) {
    return kDrawerInUse.read(ini).compare(QStringLiteral("SIM"), Qt::CaseInsensitive) == 0;
}

// The list is built once, on the first call, from the addresses of the constants above. Its order
// matches the header's declarations.
const QList<const Key*>& allKeys() {
    static const QList<const Key*> keys = {
        &kCompanyName,      &kCompanyAddress,   &kCompanyDistrict, &kCompanyCity,
        &kCompanyPhone,     &kPicture,          &kCommission,      &kMessage1,
        &kMessage2,         &kCounterPrinter,   &kKitchenPrinter,  &kSpacing,
        &kCodePage,         &kDeliveryAreaCode, &kBusinessDate,    &kPizzaPrice,
        &kBackupVolumeSize, &kPixKey,           &kPixName,         &kPixCity,
        &kPixOnReceipts,    &kPixPaper,         &kDrawerInUse,     &kDrawerDifferenceLimit};
    return keys;
}

// The checks run in order. A settings-window default is used only when that reader asks and the
// default is non-null: kCommission gives "1,00" to SettingsWindow and "10" to Program. Because
// kBusinessDate's window default is null, both readers get today's date.
QString Key::defaultFor(Reader reader) const {
    if (reader == Reader::SettingsWindow && !settingsWindowDefault.isNull())
        return settingsWindowDefault;
    // The key is matched by its address, not its contents, so only kBusinessDate itself gets
    // today's date; a copy of it would fall through to its empty defaultValue.
    if (this == &kBusinessDate)
        return Clock::today().toString(kDateFormat);
    return defaultValue;
}

QString Key::read(const ProfileFile::Values& ini, Reader reader) const {
    // The default is worked out before the look-up, even when the key is present, so a read of
    // kBusinessDate always asks the Clock for today's date.
    return ini.readString(section, name, defaultFor(reader));
}

bool Key::isIn(const ProfileFile::Values& ini) const {
    // Only the presence of the key counts here: a key written with exactly its default value is
    // still reported as present, which read alone cannot show.
    return ini.hasKey(section, name);
}

void Key::write(ProfileFile& ini, const QString& value) const {
    // The value is stored exactly as given: nothing here checks it against the key's format note.
    ini.writeString(section, name, value);
}

} // namespace velkora::data::config
