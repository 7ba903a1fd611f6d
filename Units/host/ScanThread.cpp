#include "Units/host/ScanThread.h"

#include "Units/host/PluginScanner.h"

TScanThread::TScanThread(TPluginScanner& AScanner, TScanOptions AOptions, std::function<void()> OnEnd)
    : Scanner(AScanner), Options(AOptions), FEndHandler(std::make_shared<std::function<void()>>(std::move(OnEnd)))
{
}

TScanThread::~TScanThread()
{
    TryToTerminate();
}

void TScanThread::TryToTerminate()
{
    *FEndHandler = nullptr;
    Terminate();
    WaitFor();
}

void TScanThread::Execute()
{
    Scanner.ScanWork(Options);
    // Both the queued call and TryToTerminate run on the GUI thread: no lock is needed.
    QueueCall([Handler = FEndHandler] {
        if (*Handler)
            (*Handler)();
    });
}
