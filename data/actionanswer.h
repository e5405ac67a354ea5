#pragma once

#include "data/request.h"

#include <exception>
#include <functional>
#include <optional>

namespace b2b::data {

// Hands the answer of one request of an action to the action's caller:
// `step(value)` on the GUI thread turns the value into the caller's result,
// or gives none when a later request of the action takes over; the request's
// error, an error of `step`, or the cancel goes to `done` as well.
template <typename Result, typename Value, typename Step>
void passAnswer(Answer<Value> &answer, const std::function<void(Answer<Result> &)> &done,
                Step &&step)
{
    Answer<Result> result;
    if (answer.isCancelled()) {
        result.setCancelled();
    } else {
        try {
            std::optional<Result> value = step(answer.value());
            if (!value)
                return;
            result.emplace(std::move(*value));
        } catch (...) {
            result.setError(std::current_exception());
        }
    }
    done(result);
}

} // namespace b2b::data
