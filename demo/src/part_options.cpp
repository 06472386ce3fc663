/*
 * Builds two options that each store a pointer to the chosen part and clear the other option's
 * pointer, so the last one handled wins.
 */
#include "demo/part_options.h"

namespace demo {

machine::HostOption OnlyOption(const Part*& only, const Part*& from) {
  return machine::ChoiceOption("only", "NAME", "run one part of the show on its own", PartNames(),
                               [&only, &from](std::size_t i) {
                                 // The index fits because PartNames() lists the names in the order
                                 // of Parts().
                                 only = &Parts()[i];
                                 from = nullptr;
                               });
}

machine::HostOption FromOption(const Part*& only, const Part*& from) {
  return machine::ChoiceOption("from", "NAME", "start the show at that part and play it to the end",
                               PartNames(), [&only, &from](std::size_t i) {
                                 from = &Parts()[i];
                                 only = nullptr;
                               });
}

}  // namespace demo
