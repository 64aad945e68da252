"""Reads EDS and DCF files as a strict reader built on Python's configparser
does: duplicate sections and keys are refused, ";" starts a comment also
behind a value, every numeric key is read with int(text, 0) (a node-id
formula "$NODEID + n" stripped first), the DummyUsage keys as decimal
numbers and the yes/no keys both with getboolean and with int(text, 0). Prints every finding, one per
line, and exits with 1 when there is one."""
import configparser
import re
import sys

BOOLEAN_KEYS = {
    "DeviceInfo": ["SimpleBootUpMaster", "SimpleBootUpSlave", "DynamicChannelsSupported", "GroupMessaging",
                   "LSS_Supported", "BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250",
                   "BaudRate_500", "BaudRate_800", "BaudRate_1000", "CANFD"],
}
NUMBER_KEYS = {
    "FileInfo": ["FileVersion", "FileRevision"],
    "DeviceInfo": ["VendorNumber", "ProductNumber", "RevisionNumber", "OrderCode_is_text", "Granularity",
                   "NrOfRXPDO", "NrOfTXPDO", "CompactPDO"],
}
# Read with getint: decimal only.
DECIMAL_KEYS = {"DummyUsage": ["Dummy%04d" % i for i in range(1, 8)]}
OBJECT_NUMBER_KEYS = ["ObjectType", "DataType", "SubNumber", "CompactSubObj", "ObjFlags", "ParameterValue",
                      "DefaultValue", "LowLimit", "HighLimit", "ObjectLinks", "NrOfEntries"]
OBJECT_BOOLEAN_KEYS = ["PDOMapping"]
STRING_TYPES = {0x9, 0xA, 0xB, 0xF}
FORMULA = re.compile(r"^\$NODEID\s*\+\s*", re.IGNORECASE)
FORMULA_BEHIND = re.compile(r"\s*\+\s*\$NODEID$", re.IGNORECASE)

def number(text):
    text = FORMULA.sub("", text.strip())
    text = FORMULA_BEHIND.sub("", text)
    if text.upper() == "$NODEID":
        return 0
    return int(text, 0)

def check(path):
    findings = []
    parser = configparser.RawConfigParser(strict=True, inline_comment_prefixes=(";",))
    parser.optionxform = str
    try:
        with open(path, encoding="utf-8") as f:
            parser.read_file(f)
    except Exception as e:  # duplicates, bad lines, encoding
        return ["%s: cannot be read: %s" % (path, e)]
    low = {s.lower(): s for s in parser.sections()}

    def get(section, key):
        s = low.get(section.lower())
        if s is None or not parser.has_option(s, key):
            return None
        return parser.get(s, key)

    for section, keys in NUMBER_KEYS.items():
        for key in keys:
            v = get(section, key)
            if v is None:
                continue
            try:
                int(v, 0)
            except ValueError:
                findings.append("[%s] %s=%r is no number" % (section, key, v))
    for section, keys in DECIMAL_KEYS.items():
        for key in keys:
            v = get(section, key)
            if v is None:
                continue
            try:
                int(v)
            except ValueError:
                findings.append("[%s] %s=%r is no decimal number" % (section, key, v))
    for section, keys in BOOLEAN_KEYS.items():
        s = low.get(section.lower())
        for key in keys:
            if s is None or not parser.has_option(s, key):
                continue
            # Read as a number by some readers and with getboolean by
            # others: only a number that getboolean takes suits both.
            try:
                parser.getboolean(s, key)
                int(parser.get(s, key), 0)
            except ValueError as e:
                findings.append("[%s] %s: %s" % (section, key, e))
    for section in ("MandatoryObjects", "OptionalObjects", "ManufacturerObjects"):
        s = low.get(section.lower())
        if s is None:
            continue
        for key, v in parser.items(s):
            try:
                int(v, 0)
            except ValueError:
                findings.append("[%s] %s=%r is no number" % (section, key, v))
    for s in parser.sections():
        if not re.match(r"^[0-9A-Fa-f]{4}(sub[0-9A-Fa-f]+)?$", s):
            continue
        datatype = None
        v = parser.get(s, "DataType") if parser.has_option(s, "DataType") else None
        if v is not None:
            try:
                datatype = int(v, 0)
            except ValueError:
                pass
        for key in OBJECT_NUMBER_KEYS:
            if not parser.has_option(s, key):
                continue
            v = parser.get(s, key)
            if key in ("DefaultValue", "ParameterValue", "LowLimit", "HighLimit"):
                if datatype in STRING_TYPES or datatype is None and key != "DefaultValue":
                    continue
                if datatype is None:
                    continue
                if v.strip() == "" and key in ("LowLimit", "HighLimit"):
                    continue  # an empty limit is left out by the reader
                if v.strip() == "" and key == "DefaultValue":
                    continue
                if datatype in (0x8, 0x11):  # REAL32, REAL64
                    try:
                        float(FORMULA.sub("", v))
                    except ValueError:
                        findings.append("[%s] %s=%r is no real number" % (s, key, v))
                    continue
            try:
                number(v)
            except ValueError:
                findings.append("[%s] %s=%r is no number" % (s, key, v))
        if parser.has_option(s, "PDOMapping"):
            try:
                parser.getboolean(s, "PDOMapping")
            except ValueError as e:
                findings.append("[%s] PDOMapping: %s" % (s, e))
        if "sub" not in s.lower() and parser.has_option(s, "ObjectType"):
            try:
                ot = int(parser.get(s, "ObjectType"), 0)
            except ValueError:
                ot = None
            if ot in (8, 9) and not parser.has_option(s, "CompactSubObj"):
                if not parser.has_option(s, "SubNumber"):
                    findings.append("[%s] a record or array without SubNumber" % s)
    return ["%s: %s" % (path, f) for f in findings]

if __name__ == "__main__":
    all_findings = []
    for p in sys.argv[1:]:
        all_findings += check(p)
    for f in all_findings:
        print(f)
    sys.exit(1 if all_findings else 0)
