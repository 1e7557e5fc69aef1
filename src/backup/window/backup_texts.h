#pragma once

#include <QString>

// Captions and messages of the Back-Up window, as the user reads them.
namespace velkora::backup::texts {

inline const QString windowCaption = QStringLiteral("Back-up");
inline const QString aliasName = QStringLiteral("Velkora");

inline const QString autoQuestion = QStringLiteral("Realizar Back-up automático?");
inline const QString autoQuestionCaption = QStringLiteral("Back-up Automático");
inline const QString autoDoneCaption = QStringLiteral("Back-up automático efetuado");
inline const QString autoDoneText = QStringLiteral("Arquivo gravado em");
inline const QString manualDoneText = QStringLiteral("Back-up efetuado com sucesso.");
inline const QString manualDoneCaption = QStringLiteral("Back-up efetuado");

inline const QString restoreQuestion = QStringLiteral(
    "Se optar por sim o Banco de Dados será restaurado conforme a última versão do Back-up "
    "Automático.\nSe você tiver uma versão de Back-up Manual mais recente, é aconselhável "
    "restaurá-la ao invés do Automático.");
inline const QString restoreQuestionCaption = QStringLiteral("Realizar Back-up automático?");
inline const QString restoredText = QStringLiteral("Back-up restaurado com sucesso.");
inline const QString restoredCaption = QStringLiteral("Back-up Restaurado");
inline const QString restoreFailedCaption = QStringLiteral("A Restauração Falhou");
inline const QString autoRestoreFailed =
    QStringLiteral("Não foi Possivel restaurar o Banco de dados automaticamente.\nTente de forma "
                   "manual");
inline const QString manualRestoreFailed = QStringLiteral(
    "Não foi Possivel restaurar o Banco de dados.\nO arquivo de Back-up pode estar corrompido, "
    "ou o disco danificado.\nTente outro arquivo.");

inline const QString engineError = QStringLiteral("Não foi possível realizar o Back-up.");
inline const QString engineErrorCaption = QStringLiteral("Atenção");
inline const QString memoryProblem = QStringLiteral("Problemas na memória");

// Not in the original window: a restore would overwrite the database that a
// running Velkora has open, so it is refused.
inline const QString programRunning = QStringLiteral(
    "O Velkora está aberto neste computador.\nFeche o programa antes de restaurar o Back-up.");

inline const QString saveTitle = QStringLiteral("Back-up");
inline const QString saveFilter = QStringLiteral("Back-up (*.bck)");
inline const QString openTitle = QStringLiteral("Restaurando Back-up");
inline const QString openFilter = QStringLiteral("Back-up(*.bck)");

inline const QString radioGroup = QStringLiteral("Back-up");
inline const QString radioAuto = QStringLiteral("Automático");
inline const QString radioManual = QStringLiteral("Manual");
inline const QString restoreButton = QStringLiteral("&Restaura");
inline const QString backupButton = QStringLiteral("&Back-up");

} // namespace velkora::backup::texts
