#pragma once
// The thread a threaded plugin scan runs on. Its end handler runs on the GUI thread, queued
// there once the scan work is done; TryToTerminate takes the handler away first, so that a
// handler still queued does nothing once the thread and its scanner are gone.
#include <functional>
#include <memory>

#include "Units/host/PluginScanOptions.h"
#include "platform/vcl/Threads.h"

class TPluginScanner;

class TScanThread : public TThread {
public:
    // Made suspended; Start runs it.
    TScanThread(TPluginScanner& AScanner, TScanOptions AOptions, std::function<void()> OnEnd);
    ~TScanThread() override;

    // Without the end handler: asks the thread to end and waits until it has. GUI thread only.
    void TryToTerminate();

    TPluginScanner& Scanner;
    const TScanOptions Options;

protected:
    void Execute() override;

private:
    // Shared with the queued call, which may outlive the thread.
    std::shared_ptr<std::function<void()>> FEndHandler;
};
