#pragma once
// The console run of a tool, for the binding files: its start line, the
// tool with the console as its sink, its end line, and the batch's failure
// recorded when the tool failed. The tools themselves know neither the
// console nor the batch.
#include <functional>
#include <string>

class Output;
class Rapport;

// Prints debut, runs outil (true when it went well) with the console as its
// sink, prints fin; returns outil's outcome, a failure recorded.
bool executer_outil(const std::string& debut, const std::string& fin, const std::function<bool(Output&)>& outil);

// The console, for a tool that prints its own start and end lines.
Output& console();

// Records a failure of the batch when echec is true (a tool's outcome:
// a refused run, text lost).
void retenir_echec(bool echec = true);
void retenir_echec(const Rapport& r);
