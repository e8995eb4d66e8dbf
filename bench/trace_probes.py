# gdb script for kernel_instructions.sh: runs kernel_probe natively and writes
# the address of every instruction executed from the entry of each probe to
# its return, one "pc <hex>" line each, to log_path (set before this runs).
import gdb

gdb.execute("set pagination off")
for probe in ("probe_classify_lines", "probe_classify", "probe_store"):
    gdb.execute("break " + probe)
with open(log_path, "w") as log:  # noqa: F821 (set by the caller)
    gdb.execute("run", to_string=True)
    while gdb.selected_inferior().pid != 0:
        frame = gdb.selected_frame()
        back_at = frame.older().pc()
        while frame.pc() != back_at:
            log.write(f"pc {frame.pc():x}\n")
            gdb.execute("stepi", to_string=True)
            frame = gdb.selected_frame()
        gdb.execute("continue", to_string=True)
