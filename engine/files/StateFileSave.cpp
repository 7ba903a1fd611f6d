/*
 * Builds the complete byte stream first and only then chooses where it goes, from the writer's
 * result and KeepBackup. An exception at either stage ends as code 3.
 */
#include "engine/files/StateFileSave.h"

#include "Units/base/FileFolderTools.h"
#include "engine/files/ProjectBackup.h"
#include "engine/files/StateWriter.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

int32_t SaveStateFile(const std::u16string& FileName, TStreamFormat Format, const TStateTarget& Target,
                      bool KeepBackup, TStateModel& Model)
{
    try {
        TMemoryStream Bytes;
        const int32_t Result = SaveStateToStream(Bytes, Format, Target, Model);
        const bool Aside = KeepBackup && Result != StateSaveOK;
        const std::string Path = Utf16ToUtf8(Aside ? FileName + u"~" : FileName);
        // Only a save that will replace FileName itself needs the backup; when the bytes go to the
        // "~" name, the old file is not touched.
        if (KeepBackup && !Aside && SafeFileExists(FileName))
            BackupBeforeOverwrite(FileName); // a failed backup never costs the file
        TSaveFailure Failure;
        if (!SaveFileThroughTemp(Path, Bytes.Memory(), size_t(Bytes.GetSize()), Failure))
            return KeepBackup && !Aside && Failure == TSaveFailure::Replace ? StateSaveNotReplaced : StateSaveException;
        return Result;
    } catch (...) {
        return StateSaveException;
    }
}
