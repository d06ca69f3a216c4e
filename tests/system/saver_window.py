#!/usr/bin/env python3
"""A plain black window that stands for a screen saver's window.

    saver_window.py W H

Prints the window's id, then obeys lines on standard input: "size W H"
resizes it, "quit" destroys it and ends.
"""
import sys
import tkinter

root = tkinter.Tk()
root.configure(background="black", borderwidth=0, highlightthickness=0)
root.geometry("%sx%s+0+0" % (sys.argv[1], sys.argv[2]))
root.update()
print(hex(root.winfo_id()), flush=True)


def command(*_):
    line = sys.stdin.readline().split()
    if not line or line[0] == "quit":
        root.destroy()
    elif line[0] == "size":
        root.geometry("%sx%s" % (line[1], line[2]))
        root.update()
        print("size", root.winfo_width(), root.winfo_height(), flush=True)


root.tk.createfilehandler(sys.stdin, tkinter.READABLE, command)
root.mainloop()
