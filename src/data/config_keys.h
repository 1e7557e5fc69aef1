#pragma once

#include "data/profile_file.h"

#include <QList>
#include <QString>

// Every key of the program's settings file, DADOS/CONFIG.INI, declared once:
// its section and name, what it holds when the file, the section or the key
// is missing, how its text is read, and who writes it. Every reader and
// writer goes through these declarations; none spells a section, a key or a
// default of its own.
namespace velkora::data::config {

// The windows that read a key. A few keys have a different default in the
// settings window, which shows (and saves) it for the administrator to edit.
enum class Reader { Program, SettingsWindow };

struct Key {
    QString section;
    QString name;
    // The value read when the key is missing ([MOVIMENTO] DATA: today's
    // date, see defaultFor).
    QString defaultValue;
    // The settings window's default where it differs (null: the same).
    QString settingsWindowDefault;
    // How the text is read, and by which function.
    QString format;
    // Who writes the key ("by hand": no window of the program does).
    QString writtenBy;

    // The default this reader gets when the key is missing.
    QString defaultFor(Reader reader = Reader::Program) const;
    // The trimmed value, or the reader's default when it is missing.
    QString read(const ProfileFile::Values& ini, Reader reader = Reader::Program) const;
    bool isIn(const ProfileFile::Values& ini) const;
    // Throws DataError as ProfileFile::writeString.
    void write(ProfileFile& ini, const QString& value) const;
};

// [EMPRESA]: the company on receipts and listings, and the main picture.
extern const Key kCompanyName;
extern const Key kCompanyAddress;
extern const Key kCompanyDistrict;
extern const Key kCompanyCity;
extern const Key kCompanyPhone;
extern const Key kPicture;
// [ENTREGAS] COMISSAO, [MENSAGEM] MSG1 and MSG2.
extern const Key kCommission;
extern const Key kMessage1;
extern const Key kMessage2;
// [IMPRESSORAS]: the printer devices and the printouts' text.
extern const Key kCounterPrinter;
extern const Key kKitchenPrinter;
extern const Key kSpacing;
extern const Key kCodePage;
// [DELIVERY] DDD: the shop's own area code, for local telephone numbers.
extern const Key kDeliveryAreaCode;
// [MOVIMENTO] DATA, [PIZZA] PRECO, [BACKUP] TAMANHO_VOLUME.
extern const Key kBusinessDate;
extern const Key kPizzaPrice;
extern const Key kBackupVolumeSize;
// [PIX]: the shop's Pix key, the receiver's name and city, whether receipts
// carry the code, and their paper's width.
extern const Key kPixKey;
extern const Key kPixName;
extern const Key kPixCity;
extern const Key kPixOnReceipts;
extern const Key kPixPaper;
// [CAIXA]: whether the cash drawer is used ("SIM"/"NAO"; missing: not used,
// so nothing changes under a shop that had data before it; the first start
// that creates the database writes "SIM"), and the largest difference of a
// close that needs no reason.
extern const Key kDrawerInUse;
extern const Key kDrawerDifferenceLimit;

// Whether the cash drawer is used, as the settings file says.
bool drawerInUse(const ProfileFile::Values& ini);

// Every key above, in that order.
const QList<const Key*>& allKeys();

} // namespace velkora::data::config
