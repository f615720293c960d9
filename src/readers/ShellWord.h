#pragma once

#include <QString>
#include <vector>

namespace DotEnv::ShellModel {

enum class Failure
{
    none,
    syntax,      // a quote or "${" left open, a reserved word out of place
    expansion,   // ${NAME?}, a bad substitution, an assignment to a readonly name
    keyForm,     // export or readonly of a word that is not a name
    notModelled, // a construct this model does not follow
};

enum class Operator
{
    none, // $NAME, ${NAME}
    useDefault,
    assignDefault,
    useAlternative,
    failIfUnset,
    length,
    trimSmallestPrefix,
    trimLargestPrefix,
    trimSmallestSuffix,
    trimLargestSuffix,
    bad, // a form the shell reports as a bad substitution when it expands it
};

struct Part
{
    QString text; // literal text, or the parameter's name
    bool quoted = false;
    bool parameter = false;
    Operator op = Operator::none;
    bool colon = false;
    int word = -1; // the word inside ${…}, an index into the word pool
};

struct Word
{
    std::vector<Part> parts;
    qsizetype begin = 0;
    qsizetype end = 0;
    int quotePairs = 0;
    bool escape = false;
    bool expansion = false;
    bool notModelled = false;
    bool printed = false; // holds what a command substitution printed
};

} // namespace DotEnv::ShellModel
