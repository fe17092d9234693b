#include "u_OptionReader.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <utility>

#include "u_StrUtils.h"
#include "u_Version.h"

namespace {

constexpr size_t kUsageWidth = 92;

const TOptionSpec kHelpSpec{"--help", "", "show this help", nullptr, false, false, "-h"};
const TOptionSpec kVersionSpec{"--version", "", "show the version", nullptr};

// Returns the option as the synopsis shows it: "--db FILE", "--all".
std::string OptionWord(const TOptionSpec& ASpec) {
  return ASpec.ValueName.empty() ? ASpec.Name : ASpec.Name + ' ' + ASpec.ValueName;
}

// Returns the option as the list of options shows it. Where a table has short names
// (AShortWidth 4), "-j, --jobs N" and "    --db FILE", so that the long names line up;
// else (0) the long name alone.
std::string ListWord(const TOptionSpec& ASpec, size_t AShortWidth) {
  if (AShortWidth == 0) return OptionWord(ASpec);
  std::string lead = ASpec.Short.empty() ? std::string() : ASpec.Short + ", ";
  lead.resize(AShortWidth, ' ');
  return lead + OptionWord(ASpec);
}

// Returns the names of the option as CLI11 takes them: "-j,--jobs".
std::string CliNames(const TOptionSpec& ASpec) {
  return ASpec.Short.empty() ? ASpec.Name : ASpec.Short + ',' + ASpec.Name;
}

// Returns "" or the text of the bad call; calls the taker on the option's last value.
std::string TakeOption(const TOptionSpec& ASpec, const CLI::Option& AOption) {
  const std::vector<std::string>& values = AOption.results();
  if (ASpec.ValueName.empty()) {
    const bool bare =
        std::all_of(values.begin(), values.end(), [](const std::string& v) { return v == "true"; });
    return bare ? ASpec.Take(std::string()) : "option " + ASpec.Name + " takes no value";
  }
  // CLI11 gives a missing value ("--db" last, or before another option) as "".
  if (values.empty() || values.back().empty()) return "option " + ASpec.Name + " needs a value";
  return ASpec.Take(values.back());
}

// One reading of a command line over a table: CLI11 reads the options before "--"; the
// plain arguments and those after "--" are the positional's. The methods return "" or
// the text of the bad call.
class TCommandLine {
 public:
  explicit TCommandLine(const std::vector<TOptionSpec>& ATable) : FApp("") {
    FApp.set_help_flag();
    FApp.allow_extras();
    FApp.add_flag(CliNames(kHelpSpec), FHelp);
    FApp.add_flag(kVersionSpec.Name, FVersion);
    for (const TOptionSpec& spec : ATable) {
      if (spec.IsPositional) {
        FPositionals.push_back(&spec);
      } else if (spec.ValueName.empty()) {
        FOptions.emplace_back(&spec, FApp.add_flag(CliNames(spec)));
      } else {
        // A value may be missing, so that the bad call can name its option.
        CLI::Option* option = FApp.add_option(CliNames(spec))->expected(0, 1);
        FOptions.emplace_back(&spec, option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
      }
    }
  }

  std::string Parse(const std::vector<std::string>& AArgs) {
    const auto end = std::find(AArgs.begin(), AArgs.end(), "--");
    // CLI11 would take the next argument as the value of "--db=".
    for (auto arg = AArgs.begin(); arg != end; ++arg) {
      if (arg->size() > 3 && arg->rfind("--", 0) == 0 && arg->back() == '=') {
        return "option " + arg->substr(0, arg->size() - 1) + " needs a value";
      }
    }
    try {
      std::vector<std::string> reversed(std::make_reverse_iterator(end),
                                        AArgs.rend());  // CLI11 takes them last first
      FApp.parse(reversed);
    } catch (const CLI::ParseError& e) {
      return e.what();
    }
    std::vector<std::string> plain = FApp.remaining();
    for (const std::string& arg : plain) {
      if (arg.size() > 1 && arg[0] == '-') return "unknown option: " + arg;
    }
    plain.insert(plain.end(), end == AArgs.end() ? end : end + 1, AArgs.end());
    if (plain.empty()) return std::string();
    if (FPositionals.empty()) return "unexpected argument: " + plain[0];
    if (plain.size() > FPositionals.size())
      return "more than one " + FPositionals.back()->Help + ": " + plain[FPositionals.size()];
    FPositionalValues = std::move(plain);
    return std::string();
  }

  std::string TakeOptions() const {
    for (const auto& [spec, option] : FOptions) {
      if (option->count() == 0) continue;
      if (std::string error = TakeOption(*spec, *option); !error.empty()) return error;
    }
    return std::string();
  }

  // Takes the positionals in their order; the first one missing (or blank) that is
  // required is the bad call.
  std::string TakePositionals() const {
    for (size_t i = 0; i < FPositionals.size(); ++i) {
      const TOptionSpec& spec = *FPositionals[i];
      const std::string value = i < FPositionalValues.size() ? FPositionalValues[i] : "";
      if (Trim(value).empty()) {
        if (spec.Required) return "no " + spec.Help + " given";
        continue;
      }
      if (std::string error = spec.Take(value); !error.empty()) return error;
    }
    return std::string();
  }

  bool Help() const { return FHelp; }
  bool Version() const { return FVersion; }

 private:
  CLI::App FApp;
  bool FHelp = false;
  bool FVersion = false;
  std::vector<const TOptionSpec*> FPositionals;
  std::vector<std::string> FPositionalValues;
  std::vector<std::pair<const TOptionSpec*, CLI::Option*>> FOptions;
};

}  // namespace

TOptionSpec FlagOption(std::string AName, std::string AHelp, bool& ATarget, bool AValue) {
  return {std::move(AName), "", std::move(AHelp), [&ATarget, AValue](const std::string&) {
            ATarget = AValue;
            return std::string();
          }};
}

TOptionSpec ValueOption(std::string AName, std::string AValueName, std::string AHelp,
                        TOptionTaker ATake) {
  return {std::move(AName), std::move(AValueName), std::move(AHelp), std::move(ATake)};
}

TOptionSpec TextOption(std::string AName, std::string AValueName, std::string AHelp,
                       std::string& ATarget) {
  return ValueOption(std::move(AName), std::move(AValueName), std::move(AHelp),
                     [&ATarget](const std::string& AValue) {
                       ATarget = AValue;
                       return std::string();
                     });
}

TOptionSpec WithShort(std::string AShort, TOptionSpec ASpec) {
  ASpec.Short = std::move(AShort);
  return ASpec;
}

TOptionSpec Positional(std::string AName, std::string ALabel, std::string& ATarget,
                       bool ARequired) {
  TOptionSpec spec{std::move(AName), "", std::move(ALabel), [&ATarget](const std::string& AValue) {
                     ATarget = AValue;
                     return std::string();
                   }};
  spec.IsPositional = true;
  spec.Required = ARequired;
  return spec;
}

TOptionReader::TOptionReader(std::string AProgram, std::string ADescription,
                             std::vector<TOptionSpec> ATable)
    : FProgram(std::move(AProgram)), FDescription(std::move(ADescription)),
      FTable(std::move(ATable)) {}

std::string TOptionReader::Synopsis() const {
  const std::string lead = "Usage: " + FProgram;
  std::string text = lead, line = lead;
  for (const TOptionSpec& spec : FTable) {
    const std::string word =
        spec.IsPositional && spec.Required ? spec.Name : '[' + OptionWord(spec) + ']';
    if (line.size() + 1 + word.size() > kUsageWidth && line.size() > lead.size()) {
      const std::string indent(lead.size(), ' ');
      text += '\n' + indent;
      line = indent;
    }
    text += ' ' + word;
    line += ' ' + word;
  }
  return text + '\n';
}

std::string TOptionReader::Usage() const {
  std::vector<const TOptionSpec*> options;
  for (const TOptionSpec& spec : FTable) {
    if (!spec.IsPositional) options.push_back(&spec);
  }
  const bool shorts = std::any_of(options.begin(), options.end(),
                                  [](const TOptionSpec* ASpec) { return !ASpec->Short.empty(); });
  const size_t shortWidth = shorts ? 4 : 0;  // "-j, "
  options.push_back(&kHelpSpec);
  options.push_back(&kVersionSpec);
  size_t width = 0;
  for (const TOptionSpec* spec : options)
    width = std::max(width, ListWord(*spec, shortWidth).size());
  std::string text = Synopsis();
  if (!FDescription.empty())
    text += '\n' + FDescription + (FDescription.back() == '\n' ? "" : "\n");
  text += '\n';
  for (const TOptionSpec* spec : options) {
    std::string word = ListWord(*spec, shortWidth);
    word.resize(width, ' ');
    std::string help = spec->Help;
    for (size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', nl + 1)) {
      help.insert(nl + 1, width + 4, ' ');
    }
    text += "  " + word + "  " + help + '\n';
  }
  return text;
}

int TOptionReader::Read(const std::vector<std::string>& AArgs, std::ostream& AOut,
                        std::ostream& AErr) const {
  TCommandLine line(FTable);
  std::string error = line.Parse(AArgs);
  if (error.empty()) error = line.TakeOptions();
  if (error.empty() && line.Help()) {
    AOut << Usage();
    return kExitOk;
  }
  if (error.empty() && line.Version()) {
    AOut << FProgram << ' ' << kQuillVersion << '\n';
    return kExitOk;
  }
  if (error.empty()) error = line.TakePositionals();
  if (error.empty()) return kContinue;
  AErr << FProgram << ": " << error << "\nTry '" << FProgram << " --help' for more information.\n";
  return kExitUsage;
}
