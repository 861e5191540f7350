/*
 * Shares one timer interrupt among three tasks through tick. prepare_scheduler has to run before
 * install_scheduler, since the handler it saves is the one tick passes calls on to and the one
 * suspend and remove_scheduler put back. Installing also switches the music off, so a music task
 * has to be set after it to play.
 */
#include "startup/tick_scheduler.h"

#include "platform/integer.h"

namespace startup {

void TickScheduler::reset_tasks() {
  music_.accumulator = system_clock_.accumulator = scene_task_.accumulator = accumulator_period;
  music_.enabled = false;
  scene_clock_ = 0;
}

void TickScheduler::prepare_scheduler() {
  previous_timer_handler_ = machine_.get_irq_handler(0);
  reset_tasks();
}

void TickScheduler::install_scheduler() {
  platform::InterruptsOff off(machine_);
  machine_.set_irq_handler(0, own_handler());
  reset_tasks();
  machine_.program_timer(pit_rate_generator, scheduler_divisor);
  installed_ = true;
}

void TickScheduler::remove_scheduler() {
  // The handler goes back before the rate does, so no 18.2 Hz interval ever runs the scheduler.
  machine_.set_irq_handler(0, previous_timer_handler_);
  platform::InterruptsOff off(machine_);
  music_.enabled = false;
  machine_.program_timer(pit_square_wave, 0);
  installed_ = false;
}

void TickScheduler::suspend() { machine_.set_irq_handler(0, previous_timer_handler_); }

void TickScheduler::resume() { machine_.set_irq_handler(0, own_handler()); }

void TickScheduler::set_music_task(music::MusicCallback callback, void* context, std::uint32_t rate) {
  // With interrupts off, no tick can pair the new callback with the old context.
  platform::InterruptsOff off(machine_);
  music_callback_ = callback;
  music_context_ = context;
  music_.rate = rate;
  music_.enabled = true;
}

void TickScheduler::set_music_rate(std::uint32_t rate) { music_.rate = rate; }

void TickScheduler::disable_music_task() {
  platform::InterruptsOff off(machine_);
  music_.enabled = false;
}

// Carrying the remainder over keeps the average exact. At rate 1820 the accumulator falls from
// 12000 to 1080 in six ticks; the seventh gives -740, so the task runs and restarts from 11260,
// not 12000.
bool TickScheduler::task_due(TickTask& task) {
  // A result above 0 skips the task; a rate above 12000 therefore runs it on every tick.
  task.accumulator = platform::sub32(task.accumulator, static_cast<std::int32_t>(task.rate));
  if (task.accumulator > 0) return false;
  task.accumulator = platform::add32(task.accumulator, accumulator_period);
  return true;
}

void TickScheduler::tick() {
  // While the music is disabled, task_due is not called and its accumulator stands still.
  if (music_.enabled && task_due(music_) && music_callback_) music_callback_(music_context_);
  if (task_due(system_clock_) && previous_timer_handler_.entry)
    previous_timer_handler_.entry(previous_timer_handler_.context);
  if (task_due(scene_task_)) scene_clock_.fetch_add(1);
  machine_.end_of_interrupt();
}

}  // namespace startup
