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
inline const QString restoredDamaged =
    QStringLiteral("O Back-up foi restaurado, mas o banco de dados que ele contém está danificado "
                   "(%1). Restaure um Back-up anterior antes de usar o programa.");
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

// A restore would overwrite the database that a running Velkora has open,
// so it is refused while Velkora runs in this session.
inline const QString programRunning = QStringLiteral(
    "O Velkora está aberto neste computador.\nFeche o programa antes de restaurar o Back-up.");

// The restore also takes the data folder itself, which Velkora holds while
// it runs, for any user.
inline const QString folderInUse =
    QStringLiteral("Os dados do Velkora estão em uso e não podem ser restaurados agora (%1).\n"
                   "Feche o Velkora em todos os usuários deste computador e tente de novo.");

// A restore replaces the shop's data: once there are users, only an
// administrator may do it.
inline const QString restoreRefusedCaption = QStringLiteral("Restauração não autorizada");
inline const QString administratorsOnly =
    QStringLiteral("Somente um administrador pode restaurar o Back-up.\n"
                   "Os dados atuais não foram alterados.");
inline const QString usersUnreadable =
    QStringLiteral("Não foi possível conferir os usuários do Velkora, e a restauração precisa do "
                   "login de um administrador.\nOs dados atuais não foram alterados.");

// A backup that completed but does not hold everything as it is ends with a
// warning that says what and why.
inline const QString serverNotArchived = QStringLiteral(
    "Atenção: os pedidos, clientes e demais cadastros ficam no servidor de banco de dados "
    "(%1) e NÃO estão neste arquivo, que guarda apenas a pasta de configurações.\n"
    "Faça a cópia do banco no servidor com o pg_dump, por exemplo:\n"
    "pg_dump -h SERVIDOR -U USUARIO -F c -f velkora.dump BANCO");
inline const QString leftOutHeading =
    QStringLiteral("Atenção: estes arquivos não entraram no Back-up como estão:");
inline const QString leftOutMore = QStringLiteral("… e mais %1 arquivo(s).");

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
