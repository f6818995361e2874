// What rozorav-cli tells its user: every message in English and Simplified
// Chinese, chosen from the environment, written in the terminal's encoding.
// The help speaks of the system it was built for.
#pragma once

#include "language.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace rozorav::jobs {

using rozorav::Language;
using rozorav::languageFromEnvironment;

enum class Text {
    usage,
    version,
    unknownOption,
    missingValue,
    passwordOnCommandLine,
    noCommand,
    unknownCommand,
    wrongOperandCount,
    outputExists,
    sameFile,
    noTerminal,
    noPasswordTyped,
    passwordsDiffer,
    emptyPassword,
    passwordNotGbk,
    passwordFileTooLarge,
    passwordDoesNotFit,
    neverRestorable,
    passwordHoldsMarker,
    cannotRead,
    cannotWrite,
    promptPassword,
    promptRepeat,
    causeIsFolder,
    causeChanged,
    outputNotRegular,
    waitingForInput,
    inputTooLarge,
    passwordControlCharacter,
    passwordFileNotUtf8,
    folderNotFlushed,
    eachNeedsFiles,
    legacyOnlyForProtect,
    passwordNotText,
    argumentNotText,
    wrongPassword,
    damaged,
    notProtected,
    unsupportedVersion,
    kdfOverCap,
    kdfBelowMinimum,
    outOfMemory,
    cryptoUnavailable,
    skipped,
    protectedSummary,
    restoredSummary,
    restoredTo,
    derivingKey,
    progressFile,
    progressOf,
    progressDone,
    progressLeft,
    progressSeparator,
    standardInput,
    standardOutput,
    dashNotHere,
    dashWithEach,
    dashTwice,
    legacyNeedsFile,
    binaryToTerminal,
    damagedWhileStreaming,
    partlyStreamed,
    recursiveOnlyWithEach,
    noFileToProtect,
    noFileToRestore,
    noMatch,
    wildcardOnlyWithEach,
    notVerified,
    removeOriginalOnlyForFiles,
    originalsRemoved,
    cannotRemove,
};

// The text of 'what' with each "{}" replaced, in order, by the arguments.
// Arguments are inserted as given (file names stay in the locale's bytes);
// the text itself is converted from UTF-8 to the locale's encoding when it can be.
std::string message(Language language, Text what,
                    std::initializer_list<std::string_view> args = {});

// A short description of an errno value for a message's cause.
std::string cause(Language language, int errorNumber);

} // namespace rozorav::jobs
