/*
 * Turns engine outcomes into Portuguese sentences for the user: a file left out or changed, with
 * its reason; a failed write, with the folder's free room and the shortfall; and an engine error
 * code. Every path in these texts goes through one helper that gives it the platform's own
 * separators.
 */
#include "backup/engine/report_texts.h"

#include "backup/engine/archive_format.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace velkora::backup::report {

namespace {

// Used for display only: on Windows "C:/a/b.txt" is shown as "C:\a\b.txt". Elsewhere the path
// stays as it is.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// Each reason has its own template. The file's path always fills %1, and the second name fills %2
// where a reason involves two names.
QString leftOut(const LeftOutFile& file) {
    switch (file.reason) {
    case LeftOutFile::Reason::SameArchivedName:
        return QStringLiteral("%1 não foi guardado: no Back-up o nome dele é o mesmo de %2 (os "
                              "nomes do Back-up não distinguem maiúsculas de minúsculas e trocam "
                              "por \"?\" as letras fora do Windows-1252).")
            .arg(shown(file.path), shown(file.other));
    case LeftOutFile::Reason::SymbolicLink:
        return QStringLiteral("%1 é um atalho (link simbólico): nem ele nem o arquivo para onde "
                              "aponta foram guardados.")
            .arg(shown(file.path));
    case LeftOutFile::Reason::NameChanged:
        return QStringLiteral("%1 foi guardado com o nome %2 (letras fora do Windows-1252 viram "
                              "\"?\").")
            .arg(shown(file.path), QFileInfo(file.other).fileName());
    case LeftOutFile::Reason::ChangedWhileArchived:
        return QStringLiteral("%1 mudou enquanto era copiado: a cópia dele está incompleta e não "
                              "será restaurada.")
            .arg(shown(file.path));
    }
    // Reached only when reason holds a value that none of the cases above lists; the bare path is
    // still shown.
    return shown(file.path);
}

QString writeFailure(const BackupArchive::WriteFailure& failure) {
    // A fixed Brazilian Portuguese locale formats the sizes, so they read the same as the rest of
    // the sentence whatever the system locale is.
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("Não foi possível gravar em \"%1\": há %2 livres e o Back-up precisava "
                          "de cerca de %3 a mais.")
        .arg(shown(failure.folder), locale.formattedDataSize(failure.freeBytes),
             locale.formattedDataSize(failure.neededBytes));
}

QString errorCode(int code) {
    switch (code) {
    case errCannotReadFile:
        return QStringLiteral("não foi possível ler ou gravar um arquivo");
    case errOverwritingFailed:
        return QStringLiteral("não foi possível substituir um arquivo");
    case errCannotReadArchive:
        return QStringLiteral("não foi possível ler o cabeçalho do arquivo de back-up: não é "
                              "um back-up do Velkora ou está danificado");
    case errCannotWriteArchive:
        return QStringLiteral("não foi possível gravar o arquivo de back-up");
    case errInvalidArchiveType:
        return QStringLiteral("tipo de arquivo inválido: não é um back-up do Velkora ou está "
                              "danificado");
    case errCompression:
        return QStringLiteral("erro ao compactar ou descompactar um bloco (bloco danificado)");
    case errTempFile:
        return QStringLiteral("não foi possível criar o arquivo temporário da lista de arquivos");
    // Any code not listed, including the no-error code, gives an empty string, which callers read
    // as no error.
    default:
        return {};
    }
}

} // namespace velkora::backup::report
