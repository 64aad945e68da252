#ifndef RECORDINGPROMPT_H
#define RECORDINGPROMPT_H

// The scripted prompt that also keeps the informative text of the last
// message box, for a test that checks part of a text that differs from run
// to run.

#include "scriptedprompt.h"

class RecordingPrompt : public ScriptedPrompt
{
public:
    QString lastInformative;

    // The scripted steps are given as to ScriptedPrompt.
    using ScriptedPrompt::message;

    int message(const Message &shown) override
    {
        lastInformative = shown.informativeText;
        return ScriptedPrompt::message(shown);
    }
};

#endif // RECORDINGPROMPT_H
