#pragma once

#include <QString>
#include <vector>

namespace DotEnv::ShellModel {

// Why the shell stops reading the text: it exits there, or the model cannot follow it further.
enum class Failure
{
    none,
    syntax,      // a quote or "${" left open, a reserved word out of place
    expansion,   // ${NAME?}, a bad substitution, an assignment to a readonly name
    keyForm,     // export or readonly of a word that is not a name
    notModelled, // a construct this model does not follow
};

// The forms of 2.6.2 Parameter Expansion.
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

// A stretch of a word: literal text, quoted or not, or a parameter to expand.
struct Part
{
    QString text; // literal text, or the parameter's name
    bool quoted = false;
    bool parameter = false;
    Operator op = Operator::none;
    bool colon = false;
    int word = -1; // the word inside ${…}, an index into the word pool
};

// A word as the word parser read it, with what the shell needs to know of how it was written.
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
