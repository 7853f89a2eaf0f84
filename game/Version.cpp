namespace pebblecove {
const char* GameName() { return "Pebblecove"; }
}  // namespace pebblecove
