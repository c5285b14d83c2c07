/*
 * Turns a FileResult into one line of text, in English or in Chinese, built from the file's path,
 * a fixed phrase for each error kind and the stored reason. Both overloads follow the same
 * pattern: an empty path prints as a placeholder, an empty reason falls back to a fixed phrase,
 * and a failed write gets a note when the old contents were kept. The Chinese overload hands
 * English straight to the first one.
 */
#include "base/FileResult.h"

namespace trq::base {

std::string Describe(const FileResult& result) {
    const std::string file = result.path.empty() ? std::string("(no file)") : result.path;
    // The stored reason wins when there is one, else the fixed fallback; NotFound, ReadOnly and
    // None never call it, so a reason set on them is not shown.
    const auto why = [&](const char* fallback) {
        return result.reason.empty() ? std::string(fallback) : result.reason;
    };
    switch (result.error) {
        case FileError::None:
            return file + ": ok";
        case FileError::NotFound:
            return "cannot read " + file + ": file not found";
        case FileError::ReadFailed:
            return "cannot read " + file + ": " + why("file could not be read");
        case FileError::NothingFound:
            return "nothing to import from " + file + ": " + why("nothing usable in it");
        case FileError::ReadOnly:
            return "cannot write " + file + ": file is read-only";
        case FileError::WriteFailed:
            return "cannot write " + file + ": " + why("file could not be written") +
                   (result.oldFileKept ? " (old contents kept)" : "");
    }
    // Reached only for an error value outside the named enumerators, such as one cast from an
    // integer, since every named case returns.
    return "cannot use " + file;
}

std::string Describe(const FileResult& result, Language language) {
    if (language == Language::English) return Describe(result);
    const std::string file = result.path.empty() ? std::string("（无文件）") : result.path;
    const auto why = [&](const char* fallback) {
        return result.reason.empty() ? std::string(fallback) : result.reason;
    };
    switch (result.error) {
        case FileError::None:
            return file + "：成功";
        case FileError::NotFound:
            return "无法读取 " + file + "：文件不存在";
        case FileError::ReadFailed:
            return "无法读取 " + file + "：" + why("无法读取文件");
        case FileError::NothingFound:
            // The reason here is the program's own English words, not the system's.
            return file + " 中没有可导入的内容";
        case FileError::ReadOnly:
            return "无法写入 " + file + "：文件为只读";
        case FileError::WriteFailed:
            return "无法写入 " + file + "：" + why("无法写入文件") +
                   (result.oldFileKept ? "（原文件保持不变）" : "");
    }
    return "无法使用 " + file;
}

}  // namespace trq::base
