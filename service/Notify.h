#pragma once
// What a timer does when it fires. The schedule uses only TCallEventNotify,
// which calls a handler of its task with the timer and two values fixed when
// the notification was made.

#include <functional>

class TTimer;

class TNotify {
public:
    virtual ~TNotify() = default;
    virtual void Notify(TTimer &timer) = 0;
};

class TCallEventNotify : public TNotify {
public:
    using THandler = std::function<void(TTimer &timer, int value1, int value2)>;

    TCallEventNotify(THandler handler, int value1, int value2)
        : FHandler(std::move(handler)), FValue1(value1), FValue2(value2)
    {
    }
    // Calls the handler when one is assigned.
    void Notify(TTimer &timer) override
    {
        if (FHandler)
            FHandler(timer, FValue1, FValue2);
    }

private:
    THandler FHandler;
    int FValue1;
    int FValue2;
};
